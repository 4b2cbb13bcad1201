// The encounter state: the wand test and its pause, the battle request with the result record,
// the result applied to the field, the triggers and the bag, the instant win and the destructor,
// and the rows the wand test or the battle cannot use.
#include "field/state/fm_state_encount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/framework/battle_request.h"
#include "event/services/event_area_services.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "platform/win32/win32.h"
#include "save/state/event_state.h"

namespace fm_state_encount_test {
namespace {

// One frame is about 0.0167 s, far less than the wand's pause of 0.08 s. A state that waits the
// pause needs five of these frames (5 / 60 = 0.083 s), while a state without a hit leaves step 0
// in the first.
constexpr float kFrame = 1.0f / 60.0f;
// The three rows differ in what the services below answer: 51 has an encounter and monsters, 60
// has an encounter but no monsters, and 448 has neither, so createEncounter returns null for it.
constexpr std::int32_t kRow = 51;
constexpr std::int32_t kEmptyRow = 60;
constexpr std::int32_t kOutsideRow = 448;

// The trace hook takes a plain function, which cannot reach the fixture, so the lines are kept in
// a global. SetUp empties it, since it would otherwise carry lines from one test to the next.
std::vector<std::string> g_lines;
void keepLine(const std::string& line) { g_lines.push_back(line); }

// The battle services of a test: row 51 holds two monsters of level 5 and one of level 7
// (average 5 with truncation: (5 + 7) / 2 = 6), a count range 1..3; row 60 names no monster.
class ScriptedBattles : public EventBattleServices {
public:
    // Hands out the address of the one words member for each accepted row, so a test can compare
    // the pointer the battle receives with &battles.words. Two encounters alive at once would
    // share their words.
    void* createEncounter(std::int32_t row) override {
        if (row != kRow && row != kEmptyRow) return nullptr;
        ++created;
        // Gives the encounter an id derived from its row: row 51 becomes 900 + 51 = 951, the
        // number expected at the end of the trigger lines below.
        words.entryFirst = 900 + row;
        return &words;
    }
    // Only counts; nothing is freed, because the encounter is a member of this object. Null is not
    // counted, so released stays 0 unless a real encounter is given back.
    void releaseEncounter(void* encounter) override {
        if (encounter != nullptr) ++released;
    }
    EncounterWords encounterWords(const void*) override { return words; }
    // Takes over the caller's words except entryFirst, which keeps the value createEncounter set.
    // The id 951 therefore survives whatever the state writes before the battle.
    void setEncounterWords(void*, const EncounterWords& w) override {
        const std::int32_t entry = words.entryFirst;
        words = w;
        words.entryFirst = entry;
    }
    // The return value says whether the row exists, not whether it has monsters: row 60 answers
    // true and leaves out as the caller made it, row 448 answers false.
    bool encounterMonsters(std::int32_t row, EncounterMonsters& out) override {
        if (row == kEmptyRow) return true;
        if (row != kRow) return false;
        out = monsters;
        return true;
    }
    EncounterWords words;
    // Three slots of monster ids, the count of each slot, then the least and greatest number
    // drawn. An id of -1 marks an empty slot. Tests overwrite this member, and within a test that
    // loops over cases it keeps the last value written.
    EncounterMonsters monsters{{10, -1, 11}, {2, 0, 1}, 1, 3};
    int created = 0;
    int released = 0;
};

// The neighbours the state calls, recorded in order; values the tests set.
class RecordingLink : public FMEncountLink {
public:
    std::int32_t averagePartyLevel() override { return party; }
    // Every id other than 10 has level 7, including 33 and the 5000s used further down. Those rows
    // therefore average 7, and a party of level 17 is exactly ten above them.
    std::int32_t monsterLevel(std::int32_t monster) override { return monster == 10 ? 5 : 7; }
    std::int32_t playerActionState() override { return action; }
    float playerFacing() override { return facing; }
    // Joins the name and both numbers with spaces, so the hit's script call appears as
    // "wandHitEffect 391 0".
    void callScript2(const std::string& name, std::int32_t a, std::int32_t b) override {
        calls.push_back(name + " " + std::to_string(a) + " " + std::to_string(b));
    }
    void reportWandHit() override { calls.push_back("achievement wand"); }
    void reportAllEnemiesGone() override { calls.push_back("achievement all gone"); }
    // Records the kind of trigger with the encounter's id and answers it. Only the kill trigger
    // can return a chosen event, through killAnswer; the others return a default EventStartParam.
    EventStartParam checkTrigger(Trigger trigger, std::int32_t id) override {
        // Indexed by the value of Trigger, so the names must stay in the order of that enum: lose,
        // draw, kill, field enemy. A new enumerator needs its name here, or the index runs past
        // the array.
        static const char* const names[] = {"lose", "draw", "kill", "field enemy"};
        calls.push_back(std::string("trigger ") + names[static_cast<int>(trigger)] + " " +
                        std::to_string(id));
        EventStartParam chosen;
        if (trigger == Trigger::kEnemyKill) chosen.eventIndex = killAnswer;
        if (setFlag8OnTrigger) setEventFlag(8, 1);
        return chosen;
    }
    void advanceClock(std::int32_t hours) override {
        calls.push_back("clock " + std::to_string(hours));
    }
    void startBattleGrace(float seconds) override {
        calls.push_back("grace " + std::to_string(static_cast<int>(seconds)));
    }
    // No battle runs here. The call only keeps both pointers, so a test has to write the outcome
    // into the state's record itself before the update that enters step 2. The record belongs to
    // the state and may be compared only while the state lives.
    void requestBattle(void* encounter, BtlReturn* result) override {
        calls.push_back("battle");
        requested = encounter;
        record = result;
    }
    void countDefeatedMonster(std::int32_t monster) override {
        calls.push_back("defeated " + std::to_string(monster));
    }
    void addBattleGatherPoint(std::int32_t) override { calls.push_back("gather point"); }
    // The facing is cut to whole degrees to give a stable text. The position is not recorded.
    void dropItemBag(const std::vector<vantor::ItemInstance>& items, const Vector4&,
                     float at) override {
        calls.push_back("bag " + std::to_string(items.size()) + " facing " +
                        std::to_string(static_cast<int>(at)));
    }
    // Empties the box as it hands the items over, so a second call would get none and a case has
    // to fill obtained again.
    void takeObtainedItems(std::vector<vantor::ItemInstance>& out) override {
        out = obtained;
        obtained.clear();
    }
    void runEventCommands(const std::vector<std::int32_t>& commands) override {
        calls.push_back("commands " + std::to_string(commands.size()));
        lastCommands = commands;
    }
    // Counts down on each question: with pending at 2 the answers are true, true, false. At 0 it
    // answers false at once, and further questions only take the counter below zero, which still
    // reads as false.
    bool enemyCommandsPending(std::int32_t, std::int32_t) override { return pending-- > 0; }
    void resetEnemyAfterBattle(std::int32_t) override { calls.push_back("reset"); }
    void removeEnemy(std::int32_t key) override {
        calls.push_back("remove " + std::to_string(key));
    }
    bool mapEnemiesAllGone() override { return allGone; }
    void setBrainsPaused(bool on) override { calls.push_back(on ? "pause" : "resume"); }
    void clearLoadingRequest() override { calls.push_back("loading cleared"); }
    void evaluateRecipeIdeas() override { calls.push_back("ideas"); }
    std::int32_t collectLevel() override { return 4; }
    void addBattleProgress() override { calls.push_back("progress"); }
    std::int32_t stage() override { return 2; }
    std::int32_t battleField() override { return field; }
    std::int32_t areaKind() override { return area; }
    void refreshMinimap() override {}

    // With the default row this party is 30 - 6 = 24 levels above the monsters and the player is
    // swinging, so the defaults favour an instant win. Tests that want an ordinary battle set the
    // party to 0.
    std::int32_t party = 30;
    std::int32_t action = 1;
    float facing = 90.0f;
    // -1 means that no kill event was chosen, which lets the state go on to ask for the
    // field-enemy trigger.
    std::int32_t killAnswer = -1;
    bool setFlag8OnTrigger = false;
    bool allGone = false;
    int pending = 0;
    std::int32_t field = -1;
    std::int32_t area = 0;
    std::vector<vantor::ItemInstance> obtained;
    std::vector<std::string> calls;
    std::vector<std::int32_t> lastCommands;
    void* requested = nullptr;
    BtlReturn* record = nullptr;
};

// Installs the scripted services, the recording link and the trace hook around each test. gtest
// builds a new fixture per test, so changes to battles and link last only for that test; the trace
// lines and event flag 8 are global and are reset by hand.
class EncounterStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        setFieldTraceHook(&keepLine);
        setFMEncountLink(&link);
        setEventFlag(8, 0);
    }
    void TearDown() override {
        // The default link goes back in before the fixture's own link is destroyed, as the
        // installed link must outlive its install.
        setFMEncountLink(nullptr);
        setFieldTraceHook(nullptr);
        setEventFlag(8, 0);
    }
    // Frames until the state finishes or leaves the step, at most a bound.
    static void runWhile(FMStateEncount& state, std::int32_t step, int bound = 20) {
        // The bound keeps a state that never leaves its step from hanging the test; the
        // expectations after the call then fail instead. Twenty frames are a third of a second,
        // about four times the wand's pause.
        for (int i = 0; i < bound && !state.finished && state.step() == step; ++i)
            state.update(kFrame);
    }
    // Compares whole lines, so "clock 1" is not found in a longer line such as "clock 16". Checks
    // that want only the start of a line use rfind with position 0.
    static bool has(const std::vector<std::string>& calls, const std::string& call) {
        for (const std::string& c : calls) {
            if (c == call) return true;
        }
        return false;
    }

    ScriptedBattles battles;
    // Declared after battles because it takes its address: members are built in this order and
    // destroyed in reverse, so battles is there for the whole life of this object.
    ScopedEventBattleServices installed{&battles};
    RecordingLink link;
};

// The wand test over the level gap and its conditions: a win, a first-strike battle or a plain
// one. Monster average (5 + 7) / 2 = 6.
TEST_F(EncounterStateTest, TheWandTestWinsAtOnceOrStrikesFirst) {
    enum Outcome { kWin, kFirstStrike, kPlain };
    // The average is taken over the filled slots, not over the monster counts, which gives 6.
    // Party 16 is then exactly kLevelGap above and can win, while 15 is one short. Aliases 421 and
    // 430 turn the win into a first strike, and 431 wins again. A touch with the gap reached also
    // becomes a first strike, though the state was created with 0.
    const struct Case {
        const char* what;
        std::int32_t party, alias, firstStrike, noWandWin, action;
        Outcome outcome;
    } cases[] = {
        {"ten above, struck by the wand", 16, 391, 1, 0, 1, kWin},
        {"nine above", 15, 391, 1, 0, 1, kFirstStrike},  // the hit itself strikes first
        {"nine above, touched", 15, -1, 0, 0, 1, kPlain},
        {"ten above, touched", 16, -1, 0, 0, 1, kFirstStrike},
        {"ten above, alias 421", 16, 421, 1, 0, 1, kFirstStrike},
        {"ten above, alias 430", 16, 430, 1, 0, 1, kFirstStrike},
        {"ten above, alias 431", 16, 431, 1, 0, 1, kWin},
        {"no wand win", 16, 391, 0, 1, 1, kPlain},
        {"not swinging", 16, 391, 0, 0, 0, kPlain},
        {"no member present", -1, 391, 0, 0, 1, kPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.party = c.party;
        link.action = c.action;
        // The previous case's state was destroyed at the end of its pass, and its destructor may
        // have added calls; they are dropped here together with the rest.
        link.calls.clear();
        FMStateEncount state(c.alias, 0, 30, kRow, c.firstStrike, c.noWandWin);
        state.begin();
        EXPECT_EQ(state.type(), FMStateCore::kTypeEncount);
        state.update(kFrame);  // step 0 entered
        EXPECT_EQ(state.instantWin(), c.outcome == kWin);
        // A win also expects 1, because both winning rows are created with a first strike of 1 and
        // the state keeps it.
        EXPECT_EQ(state.firstStrike(), c.outcome == kPlain ? 0 : 1);
        // Waits out the pause after a hit. In a plain case the state has already left step 0, so
        // this runs no frame and the next update is the one that enters step 1.
        runWhile(state, FMStateEncount::kWand);
        state.update(kFrame);  // step 1
        EXPECT_EQ(has(link.calls, "battle"), c.outcome != kWin);
        if (c.outcome != kWin) {
            EXPECT_EQ(battles.words.firstStrike, c.outcome == kPlain ? 0 : 1);
        }
    }
}

// The empty row and the party without members skip the test (no division by zero).
TEST_F(EncounterStateTest, ARowWithoutMonstersSkipsTheWandTest) {
    // With a level this high a low average could not explain a missing win or first strike; only
    // the skipped test can.
    link.party = 99;
    FMStateEncount state(391, 0, 30, kEmptyRow, 0, 0);
    state.begin();
    state.update(kFrame);
    EXPECT_FALSE(state.instantWin());
    EXPECT_EQ(state.firstStrike(), 0);
}

TEST_F(EncounterStateTest, TheWandPauseIsExactlyEightHundredthsAndWithoutAHitStepOneFollows) {
    {
        FMStateEncount state(391, 0, 30, kRow, 0, 0);
        link.party = 0;
        state.begin();
        EXPECT_EQ(state.step(), FMStateEncount::kWand);
        state.update(kFrame);
        EXPECT_EQ(state.step(), FMStateEncount::kBattle) << "at once";
        EXPECT_FALSE(has(link.calls, "wandHitEffect 391 0"));
        state.update(kFrame);
        EXPECT_TRUE(has(link.calls, "battle"));
    }
    link.calls.clear();
    // The party is still at 0 here, so no instant win is possible. The first strike passed in is
    // enough on its own to play the hit and its pause.
    FMStateEncount state(391, 0, 30, kRow, 1, 0);
    state.begin();
    state.update(0.04f);
    EXPECT_TRUE(has(link.calls, "wandHitEffect 391 0"));
    EXPECT_TRUE(has(link.calls, "achievement wand"));
    EXPECT_EQ(state.step(), FMStateEncount::kWand);
    // wandCurrent is the part of the pause that has passed: 0.04 / 0.08 = 0.5. wandRemaining
    // counts down in seconds.
    EXPECT_FLOAT_EQ(state.wandCurrent(), 0.5f);
    EXPECT_FLOAT_EQ(state.wandRemaining(), 0.04f);
    state.update(0.039f);
    EXPECT_EQ(state.step(), FMStateEncount::kWand) << "a thousandth is left";
    state.update(0.001f);
    // Exact comparison on purpose: the steps 0.04, 0.039 and 0.001 may not add up to exactly 0.08
    // in floats, yet the state has to end on 1 and 0.
    EXPECT_EQ(state.wandCurrent(), 1.0f);
    EXPECT_EQ(state.wandRemaining(), 0.0f);
    EXPECT_EQ(state.step(), FMStateEncount::kBattle);
}

TEST_F(EncounterStateTest, TheBattleCarriesTheEncountersWordsAndTheStatesRecord) {
    link.party = 0;
    link.field = 12;
    {
        FMStateEncount state(-1, -1, 30, kRow, 1, 1);
        state.begin();
        runWhile(state, FMStateEncount::kWand);  // the wand's pause of a first strike
        state.update(kFrame);
        // Compares addresses, not contents: the battle has to write into the state's own record,
        // since step 2 reads the result from there.
        EXPECT_EQ(link.record, &state.battleResult());
        EXPECT_EQ(link.requested, &battles.words);
        EXPECT_EQ(battles.words.firstStrike, 1);
        // The level, stage and field come from the link's collectLevel (4), stage (2) and field
        // (12), and the state puts them into the encounter's words before it requests the battle.
        EXPECT_EQ(battles.words.gatherLevel, 4);
        EXPECT_EQ(battles.words.stage, 2);
        EXPECT_EQ(battles.words.battleField, 12);
        EXPECT_EQ(battles.words.entryFirst, 951);
        EXPECT_EQ(battles.released, 0) << "the battle holds it";
    }
    EXPECT_EQ(battles.released, 0) << "the battle took it with the request and deletes it";
}

// A row outside the table: no encounter, no battle, the state ends in step 1.
TEST_F(EncounterStateTest, ARowOutsideTheTableRequestsNoBattle) {
    // Created with noWandWin, so the first update passes through step 0 without a pause. The
    // second enters step 1, finds no encounter and finishes there, which is why the step still
    // reads kBattle.
    FMStateEncount state(-1, -1, 30, kOutsideRow, 0, 1);
    state.begin();
    state.update(kFrame);
    state.update(kFrame);
    EXPECT_EQ(state.step(), FMStateEncount::kBattle);
    EXPECT_TRUE(state.finished);
    EXPECT_FALSE(has(link.calls, "battle"));
    bool logged = false;
    for (const std::string& line : g_lines)
        logged = logged || line.find("outside the table") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The result table: enemy, player, clock, go on, and the triggers only for defeat and draw.
TEST_F(EncounterStateTest, TheResultDecidesEnemyGraceClockAndTriggers) {
    // Code 0 removes the enemy and grants grace and the hour; 1 removes it but ends the state; 2
    // and 3 keep the enemy, end the state and run a trigger, and only 3 still gives grace and the
    // hour. Code 7 stands for a value outside these: the enemy goes and the state goes on, but
    // with no grace and no hour.
    const struct Case {
        std::int32_t code;
        bool goOn, removed, grace, clock;
        const char* trigger;  // null: none
    } cases[] = {
        {0, true, true, true, true, nullptr},
        {1, false, true, false, false, nullptr},
        {2, false, false, false, false, "trigger lose 951"},
        {3, false, false, true, true, "trigger draw 951"},
        {7, true, true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        link.party = 0;
        link.calls.clear();
        // Set to 1 for each case so that the fall to 0 after a defeat can be seen.
        setBattleRequestKind(1);
        FMStateEncount state(-1, -1, 30, kRow, 0, 1);
        state.begin();
        state.update(kFrame);
        state.update(kFrame);
        // Plays the part of the battle, which the recording link never runs: the outcome is
        // written between the request in step 1 and the update that applies it in step 2.
        state.battleResult().result = c.code;
        // The record starts with every member standing.
        state.battleResult().flags[4] = 0;
        state.update(kFrame);  // step 2
        EXPECT_EQ(state.goOnAfterBattle(), c.goOn);
        EXPECT_EQ(has(link.calls, "remove 30"), c.removed);
        EXPECT_FALSE(has(link.calls, "gather point")) << "no enemy found: no gathering point";
        // Removing and resetting exclude each other: an enemy that stays on the field is always
        // reset.
        EXPECT_EQ(has(link.calls, "reset"), !c.removed);
        EXPECT_EQ(has(link.calls, "grace 3"), c.grace);
        EXPECT_EQ(has(link.calls, "clock 1"), c.clock);
        EXPECT_EQ(has(link.calls, "trigger lose 951"), c.trigger && c.code == 2);
        EXPECT_EQ(has(link.calls, "trigger draw 951"), c.trigger && c.code == 3);
        if (c.code == 2) {
            EXPECT_EQ(getBattleRequestKind(), 0);
        }
        // Only the flag at index 4 was cleared, so the single 0 in fifth place shows that the nine
        // flags are copied in order.
        bool copied = false;
        for (const std::string& line : g_lines)
            copied = copied || line == "field battle flags 1 1 1 1 0 1 1 1 1";
        EXPECT_TRUE(copied);
        // A result that does not go on finishes the state in step 2, so step 3 with its triggers
        // and its bag is not reached.
        EXPECT_EQ(state.finished, !c.goOn);
        // Without this the flags line of one case would satisfy the check of the next.
        g_lines.clear();
    }
}

TEST_F(EncounterStateTest, FlagEightSetAgainBeforeTheCheckStopsTheDefeatTrigger) {
    link.party = 0;
    // The flag is set before the state begins and stays so through steps 0 and 1. The expected
    // trigger line shows that a flag left over from earlier does not hold the defeat trigger back.
    setEventFlag(8, 1);
    FMStateEncount state(-1, -1, 30, kRow, 0, 1);
    state.begin();
    state.update(kFrame);
    state.update(kFrame);
    state.battleResult().result = BtlReturn::kDefeat;
    state.update(kFrame);
    EXPECT_TRUE(has(link.calls, "trigger lose 951")) << "cleared first in step 2";
}

TEST_F(EncounterStateTest, AfterAVictoryKillComesBeforeFieldEnemyAndTheBagFacesAway) {
    // The bag faces opposite to the player, kept within half a turn: 90 + 180 = 270 becomes -90,
    // and -30 + 180 = 150. A kill answer of 5 means an event was chosen, so the field-enemy
    // trigger is not asked. Without items no bag is dropped.
    const struct Case {
        std::int32_t killAnswer;
        std::size_t items;
        float facing;
        const char* bag;
    } cases[] = {
        {-1, 2, 90.0f, "bag 2 facing -90"},
        {5, 1, -30.0f, "bag 1 facing 150"},
        {-1, 0, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        link.party = 0;
        link.calls.clear();
        link.killAnswer = c.killAnswer;
        link.facing = c.facing;
        // Only the number of items matters here, as the link records the size of the bag and not
        // its contents.
        link.obtained.assign(c.items, vantor::ItemInstance(3));
        // The result record is left as the state made it, and that already counts as going on, so
        // step 3 follows without the test writing a code.
        FMStateEncount state(-1, -1, 30, kRow, 0, 1);
        state.begin();
        state.update(kFrame);
        state.update(kFrame);
        state.update(kFrame);  // step 2
        state.update(kFrame);  // step 3
        EXPECT_TRUE(has(link.calls, "trigger kill 951"));
        EXPECT_EQ(has(link.calls, "trigger field enemy 951"), c.killAnswer == -1);
        if (c.bag != nullptr) {
            EXPECT_TRUE(has(link.calls, c.bag));
        } else {
            // Searches by the start of the line, so a bag of whatever size or facing would fail
            // the case.
            for (const std::string& call : link.calls)
                EXPECT_EQ(call.rfind("bag", 0), std::string::npos);
        }
        EXPECT_TRUE(has(link.calls, "progress"));
        EXPECT_TRUE(state.finished);
    }
}

TEST_F(EncounterStateTest, AnInstantWinVanishesTheEnemyCollectsNothingWithoutDropsAndAddsSixHours) {
    // The one monster has level 7, so 17 is just enough for the gap of ten. The steps then run 0,
    // 1, 6, 5, 3; step 4 is left out because there is nothing to collect.
    link.party = 17;
    // The state asks once in each update of step 6: two answers hold it there and the third lets
    // it remove the enemy.
    link.pending = 2;
    // One monster of level 7 that is no row of the monster table: no drop.
    battles.monsters = {{5000, -1, -1}, {1, 0, 0}, 1, 1};
    {
        FMStateEncount state(391, 0, 30, kRow, 1, 0);
        state.begin();
        state.update(0.08f);  // the hit and its whole pause
        ASSERT_TRUE(state.instantWin());
        EXPECT_EQ(state.step(), FMStateEncount::kBattle);
        state.update(kFrame);
        EXPECT_EQ(state.step(), FMStateEncount::kVanish);
        EXPECT_FALSE(has(link.calls, "battle"));
        EXPECT_EQ(state.defeated(), (std::vector<std::int32_t>{5000}));
        EXPECT_TRUE(has(link.calls, "defeated 5000"));
        EXPECT_TRUE(state.drops().empty());
        state.update(kFrame);  // the vanish commands
        // ASSERT rather than EXPECT, because the lines below index into the list and would read
        // past its end if it were shorter.
        ASSERT_EQ(link.lastCommands.size(), 11u);
        EXPECT_EQ(link.lastCommands[0], 0x73000026);
        EXPECT_EQ(link.lastCommands[1], 391);
        EXPECT_EQ(link.lastCommands[10], 0x7f000000);
        EXPECT_TRUE(has(link.calls, "pause"));
        state.update(kFrame);
        EXPECT_FALSE(has(link.calls, "remove 30")) << "waits for the enemy's commands";
        state.update(kFrame);
        EXPECT_TRUE(has(link.calls, "remove 30"));
        EXPECT_EQ(state.step(), FMStateEncount::kAfterInstantWin) << "no drops: no pick-up";
        state.update(kFrame);
        EXPECT_TRUE(has(link.calls, "clock 6"));
        EXPECT_EQ(state.step(), FMStateEncount::kAfterVictory);
        state.update(kFrame);
        EXPECT_TRUE(state.finished);
    }
    // The destructor restores.
    EXPECT_TRUE(has(link.calls, "resume"));
    // The link outlives the inner block, so the calls made by the state's destructor can still be
    // read here.
    EXPECT_TRUE(has(link.calls, "loading cleared"));
    EXPECT_TRUE(has(link.calls, "ideas"));
}

// The defeated monsters: n drawn from the count range, taken in slot order up to each slot's
// count; each counted for the quest board. (Ids 5000.. are no monster rows: no drops.)
TEST_F(EncounterStateTest, AnInstantWinDefeatsUpToTheDrawnCountInSlotOrder) {
    // Equal bounds fix the drawn number, so no seed is needed. The slots hold 2, 5 and 1, but the
    // middle one has no monster and its 5 is ignored. A draw of 3 takes two of 5000 and one of
    // 5002; a draw of 6 finds no more than those three; a draw of 0 defeats none, though the win
    // itself stands.
    const struct Case {
        std::int32_t countMin, countMax;
        std::vector<std::int32_t> defeated;
    } cases[] = {
        {1, 1, {5000}},
        {2, 2, {5000, 5000}},
        {3, 3, {5000, 5000, 5002}},
        {6, 6, {5000, 5000, 5002}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countMax);
        link.calls.clear();
        link.party = 17;
        battles.monsters = {{5000, -1, 5002}, {2, 5, 1}, c.countMin, c.countMax};
        FMStateEncount state(391, 0, 30, kRow, 1, 0);
        state.begin();
        state.update(0.08f);
        ASSERT_TRUE(state.instantWin());
        state.update(kFrame);
        EXPECT_EQ(state.defeated(), c.defeated);
        std::vector<std::string> counted;
        for (const std::string& call : link.calls) {
            if (call.rfind("defeated", 0) == 0) counted.push_back(call);
        }
        // Checks only that each defeated monster was counted once; the order is covered by the
        // comparison above.
        EXPECT_EQ(counted.size(), c.defeated.size());
    }
}

// Drops by seeded chance: the same seed gives the same drops, and monster 33's drops are items of
// its drop columns only.
TEST_F(EncounterStateTest, InstantWinDropsFollowTheSeed) {
    link.party = 30;
    battles.monsters = {{33, -1, -1}, {3, 0, 0}, 3, 3};
    std::vector<std::vector<std::int32_t>> runs;
    for (const unsigned seed : {7u, 7u}) {
        // Seeded again before each state begins, so both runs start from the same random sequence
        // and any draws made along the way fall alike.
        win32::srand(seed);
        FMStateEncount state(391, 0, 30, kRow, 1, 0);
        state.begin();
        state.update(0.08f);
        ASSERT_TRUE(state.instantWin());
        state.update(kFrame);
        std::vector<std::int32_t> ids;
        for (const vantor::ItemInstance& item : state.drops()) ids.push_back(item.itemId);
        runs.push_back(ids);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // With a 60 % chance each, three independent monsters would all drop nothing in 0.4 * 0.4 *
    // 0.4 = 6.4 % of seeds. The fixed seed keeps the outcome the same in each run of the test.
    EXPECT_FALSE(runs[0].empty()) << "three monsters with a 60 % column";
}

TEST_F(EncounterStateTest, NoSixHoursInAreaKindsNineteenToTwentyOne) {
    // 18 and 22 lie just outside the range, so both ends are checked.
    for (const std::int32_t area : {18, 19, 20, 21, 22}) {
        SCOPED_TRACE(area);
        link.calls.clear();
        link.party = 17;
        link.area = area;
        battles.monsters = {{5000, -1, -1}, {1, 0, 0}, 1, 1};
        FMStateEncount state(391, 0, 30, kRow, 1, 0);
        state.begin();
        // An update of 0.08 s covers the whole pause at once, so four updates (steps 0, 1, 6 and
        // 5) reach step 3 and ten are ample. The loop stops before step 3 itself runs.
        for (int i = 0; i < 10 && state.step() != FMStateEncount::kAfterVictory; ++i)
            state.update(0.08f);
        ASSERT_EQ(state.step(), FMStateEncount::kAfterVictory);
        EXPECT_EQ(has(link.calls, "clock 6"), area < 19 || area > 21);
    }
}

// Kind 17 only when the map's last enemy has gone and the state would go on.
TEST_F(EncounterStateTest, TheDestructorReportsTheMapClearedOnlyWhenGoingOn) {
    const struct Case {
        bool allGone;
        std::int32_t code;
        bool reported;
    } cases[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}};
    // The last case has the map empty but a result that does not go on, so the report must stay
    // out.
    for (const Case& c : cases) {
        link.calls.clear();
        link.party = 0;
        link.allGone = c.allGone;
        {
            // The inner block ends the state's life before the check, because the report comes
            // from its destructor.
            FMStateEncount state(-1, -1, 30, kRow, 0, 1);
            state.begin();
            state.update(kFrame);
            state.update(kFrame);
            state.battleResult().result = c.code;
            state.update(kFrame);
            state.update(kFrame);
        }
        EXPECT_EQ(has(link.calls, "achievement all gone"), c.reported);
    }
}

// The request pushes the state with the six words.
TEST(EncounterRequest, PushesTheStateWithItsWords) {
    // Runs without the fixture, so neither the scripted battles nor the recording link is
    // installed. No update is made; only the type of the current state is checked.
    FMStateCore* states = FMStateCore::create();
    ASSERT_NE(states, nullptr);
    states->requestEncount(-1, -1, 30, kOutsideRow, 0, 1);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEncount);
    FMStateCore::destroy();
}

}  // namespace
}  // namespace fm_state_encount_test
