// The battle state machine: requests, the stack, chains of deciding states, and the least flow
// from the opening to the after-battle step.
#include "battle/states/gm_state.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "app/framework/battle_return.h"
#include "battle/btl_context.h"
#include "battle/btl_globals.h"
#include "battle/states/gm_states.h"
#include "field/world/field_trace.h"

namespace gm_state_test {
namespace {

// Tests the state manager at two levels: with logging stub states, where the order of enter,
// leave, resume and destruction is compared as text, and with the real battle states, driven one
// pass at a time. Both run against this context, which records what the states ask for and lets a
// test set the answers they branch on. The stubs write to the fixture's log through a file-level
// pointer, so that pointer must be set before a state is entered and outlast the manager. The flow
// tests share the battle's script globals with the states, and so reset them before and after each
// test.
class RecordingContext : public BtlContext {
public:
    void setRepeat(bool repeat) override { repeats += repeat ? 1 : 0; }
    // The end request wins over the stored outcome: with outcome 2 and the request set this still
    // answers 0. The states take -1 as "not decided yet".
    std::int32_t getOutcome() override { return battleEndRequested ? 0 : outcome; }
    BtlReturn* battleReturn() override { return result; }
    void setUpField() override { calls.push_back("setUpField"); }
    bool sceneReady() override { return ready; }
    void startBattle() override { calls.push_back("startBattle"); }
    void playBattleMusic() override { calls.push_back("playBattleMusic"); }
    void setSceneHidden(bool hidden) override {
        calls.push_back(hidden ? "hide" : "show");
    }
    void setSkipAllowed(bool) override {}
    bool fieldActRunning() override { return fieldAct; }
    // 7 lies inside the 0 to 212 range that the after-battle state accepts, so a battle that is
    // not lost reaches the music branch.
    std::int32_t fieldMusic() override { return 7; }
    // True would make the result-start state ask for the battle group to be popped in its enter.
    bool noOpening() override { return false; }
    void requestPopBattleGroup() override { calls.push_back("pop group"); }
    void setFrameTimeLimit(float seconds) override { frameTimeLimit = seconds; }
    void knockOutParty() override { outcome = 2; }
    void setEscapeFlag() override { outcome = 3; }

    int repeats = 0;
    std::int32_t outcome = -1;
    bool ready = false;
    bool fieldAct = false;
    float frameTimeLimit = 0.0f;
    BtlReturn* result = nullptr;
    std::vector<std::string> calls;
};

// Points at the running fixture's log and owns nothing. Only the destructor of LogState checks it
// for null; enter, leave and resume need a live fixture.
std::vector<std::string>* g_log = nullptr;

// A state that logs its operations and can decide in its enter.
class LogState : public GmState {
public:
    LogState(BtlContext* owner, std::string name) : GmState(owner), m_name(std::move(name)) {}
    ~LogState() override {
        if (g_log != nullptr) g_log->push_back("~" + m_name);
    }
    void enter() override {
        g_log->push_back("enter " + m_name);
        // The request is made while the manager is still entering this state, which is what lets a
        // chain run on in one call. The two fields are not cleared, so a later entry makes the
        // same request again.
        if (onEnterKind != kRequestNone) request(onEnterKind, onEnterTarget);
    }
    void leave() override { g_log->push_back("leave " + m_name); }
    void resume() override { g_log->push_back("resume " + m_name); }
    bool update(float) override { return updateAnswer; }
    std::int32_t reportedId() override { return id; }

    std::int32_t onEnterKind = kRequestNone;
    std::int32_t onEnterTarget = -1;
    bool updateAnswer = true;
    std::int32_t id = -1;

private:
    std::string m_name;
};

class GmStateMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = &log;
        // This array dies at the end of SetUp while the tests go on using raw, so the manager has
        // to take the states over in its constructor.
        std::unique_ptr<GmState> states[kGmStateCount];
        for (std::int32_t id = 0; id < kGmStateCount; ++id) {
            auto s = std::make_unique<LogState>(&context, std::to_string(id));
            // Taken before the move, which leaves s null.
            raw[id] = s.get();
            states[id] = std::move(s);
        }
        // The other stubs keep reporting -1, so only this one can be recognised as the start wait.
        raw[kGmStateStartWait]->id = kGmStateStartWait;
        mgr = std::make_unique<GmStateMgr>(&context, states);
    }
    void TearDown() override {
        // The manager goes first, while g_log is still set, because leaving and destroying the
        // states writes to the log.
        mgr.reset();
        g_log = nullptr;
    }

    // Declared before the manager, so the context, log and raw pointers are destroyed after it.
    RecordingContext context;
    std::vector<std::string> log;
    LogState* raw[kGmStateCount] = {};
    std::unique_ptr<GmStateMgr> mgr;
};

TEST_F(GmStateMgrTest, PushPopAndChangeCallEnterLeaveAndResumeInOrder) {
    // False is the good answer here: the push of an unknown id returns true.
    EXPECT_FALSE(mgr->pushState(2));
    EXPECT_FALSE(mgr->pushState(4));
    EXPECT_FALSE(mgr->pushState(7));
    mgr->popState();
    EXPECT_EQ(mgr->depth(), 2u);
    mgr->changeState(1);
    // The pop leaves 7 and resumes 4. The change then leaves 4 and 2 from the top down, without
    // resuming 2 in between, and enters 1 last.
    EXPECT_EQ(log, (std::vector<std::string>{"enter 2", "enter 4", "enter 7", "leave 7",
                                             "resume 4", "leave 4", "leave 2", "enter 1"}));
    EXPECT_EQ(mgr->top(), raw[1]);
    mgr->popState();
    mgr->popState();  // empty: nothing
    EXPECT_EQ(mgr->top(), nullptr);
}

TEST_F(GmStateMgrTest, AChainOfStatesDecidingInTheirEnterRunsThroughInOneCall) {
    // End check, burst hook, turn-event wait and change of active character, as the flow has.
    raw[17]->onEnterKind = GmState::kRequestChange;
    raw[17]->onEnterTarget = 16;
    raw[16]->onEnterKind = GmState::kRequestChange;
    raw[16]->onEnterTarget = 21;
    raw[21]->onEnterKind = GmState::kRequestChange;
    raw[21]->onEnterTarget = 1;
    mgr->pushState(12);
    // A request is only noted down: 12 stays on top until processRequests carries it out.
    raw[12]->request(GmState::kRequestChange, 17);
    // One request asks the context for exactly one repeat.
    EXPECT_EQ(context.repeats, 1);
    log.clear();
    mgr->processRequests();
    EXPECT_EQ(log, (std::vector<std::string>{"leave 12", "enter 17", "leave 17", "enter 16",
                                             "leave 16", "enter 21", "leave 21", "enter 1"}));
    EXPECT_EQ(mgr->top(), raw[1]);
    EXPECT_EQ(mgr->depth(), 1u);
    // A request left standing would be carried out again the next time 12 came to the top.
    EXPECT_EQ(raw[12]->requestKind(), GmState::kRequestNone) << "processing resets the request";

    // A push whose state decides in its enter is followed in the same call.
    raw[4]->onEnterKind = GmState::kRequestPush;
    raw[4]->onEnterTarget = 7;
    raw[1]->request(GmState::kRequestPush, 4);
    log.clear();
    mgr->processRequests();
    EXPECT_EQ(log, (std::vector<std::string>{"enter 4", "enter 7"}));
    // State 1 with 4 and 7 above it: a push keeps what lies below.
    EXPECT_EQ(mgr->depth(), 3u);
    // A pop goes on with the new top's own request.
    raw[4]->request(GmState::kRequestChange, 2);
    raw[7]->request(GmState::kRequestPop, -1);
    log.clear();
    mgr->processRequests();
    // 4 got its request while covered by 7, and it waits there until the pop uncovers 4. The
    // change then empties the stack, so 1 is left as well before 2 is entered.
    EXPECT_EQ(log, (std::vector<std::string>{"leave 7", "resume 4", "leave 4", "leave 1",
                                             "enter 2"}));
}

TEST_F(GmStateMgrTest, UnknownIdsEnterNothingAndAChangeToOneEmptiesTheStack) {
    // 28 is one past the last id and -1 is below the first, so both ends of the range are tried.
    EXPECT_TRUE(mgr->pushState(28));
    EXPECT_TRUE(mgr->pushState(-1));
    EXPECT_EQ(mgr->depth(), 0u);
    EXPECT_EQ(mgr->getState(28), nullptr);

    mgr->pushState(2);
    raw[2]->request(GmState::kRequestPush, 40);
    mgr->processRequests();
    EXPECT_EQ(mgr->top(), raw[2]) << "a push of an unknown id leaves the stack";
    raw[2]->request(GmState::kRequestChange, 40);
    mgr->processRequests();
    // The change clears the stack before it finds that 40 has no state, so 2 is gone and nothing
    // replaces it.
    EXPECT_EQ(mgr->depth(), 0u);
    // An empty stack answers true, so it is not mistaken for the false that ends a battle.
    EXPECT_TRUE(mgr->updateTop(0.1f));
    EXPECT_TRUE(mgr->inputTop(0.1f));
    EXPECT_TRUE(mgr->drawTop());
    mgr->clearTopBusy();  // nothing with an empty stack
    EXPECT_FALSE(mgr->isTopStartWait());
}

TEST_F(GmStateMgrTest, ALaterRequestInOnePassOverwritesAnEarlierOne) {
    mgr->pushState(2);
    raw[2]->request(GmState::kRequestPush, 4);
    raw[2]->request(GmState::kRequestChange, 17);
    // Only the later request is left, so 4 is never entered. Depth 1 shows that a change took
    // place, as a push would have given 2.
    mgr->processRequests();
    EXPECT_EQ(mgr->top(), raw[17]);
    EXPECT_EQ(mgr->depth(), 1u);
}

TEST_F(GmStateMgrTest, StartWaitOnTopBusyClearingAndTheDestructorsOrder) {
    mgr->pushState(20);
    EXPECT_TRUE(mgr->isTopStartWait());
    raw[20]->setBusy(true);
    mgr->pushState(2);
    EXPECT_FALSE(mgr->isTopStartWait());
    raw[2]->setBusy(true);
    mgr->clearTopBusy();
    EXPECT_FALSE(raw[2]->busy());
    EXPECT_TRUE(raw[20]->busy()) << "only the top";
    mgr->processRequests();
    EXPECT_EQ(mgr->topId(), -1) << "the top's reported id";
    mgr->popState();
    mgr->processRequests();
    EXPECT_EQ(mgr->topId(), kGmStateStartWait);

    mgr->pushState(5);
    log.clear();
    mgr.reset();
    // Two leaves, for 5 and 20, and then one destructor line for each of the 28 states.
    ASSERT_GE(log.size(), 2u + kGmStateCount);
    EXPECT_EQ(log[0], "leave 5");
    EXPECT_EQ(log[1], "leave 20");
    // Then the states in reverse member order: 27 first, end check, burst and combo finish as
    // 15, 16, 17 going backwards.
    EXPECT_EQ(log[2], "~27");
    // The entry for member place p is 2 + 27 - p. Place 17 holds id 15, so "~15" is entry 12;
    // place 15 holds id 17, so "~17" is entry 14.
    EXPECT_EQ(log[2 + 27 - 17], "~15");
    EXPECT_EQ(log[2 + 27 - 15], "~17");
    EXPECT_EQ(log.back(), "~0");
}

TEST(GmStateBattleTest, TheManagerHoldsTheTwentyEightStatesByTheirIds) {
    RecordingContext context;
    GmStateMgr mgr(&context);
    const struct {
        std::int32_t id;
        const std::type_info& type;
    } cases[] = {
        {0, typeid(GmStateBtlEnter)},
        {1, typeid(GmStateBtlChangeActiveChara)},
        {2, typeid(GmStateBtlSelectTurn)},
        {7, typeid(GmStateBtlSelectTarget)},
        {12, typeid(GmStateBtlWaitAction)},
        {15, typeid(GmStateBtlSelectComboFinish)},
        {16, typeid(GmStateBtlBurstMode)},
        {17, typeid(GmStateBtlEndCheck)},
        {20, typeid(GmStateBtlStartWait)},
        {27, typeid(GmStateBtlAfterBattle)},
    };
    for (const auto& c : cases) {
        GmState* state = mgr.getState(c.id);
        ASSERT_NE(state, nullptr) << c.id;
        // Through a reference to a polymorphic object typeid gives the type it was created as, so
        // a state in the wrong slot shows up here.
        EXPECT_EQ(typeid(*state), c.type) << c.id;
        EXPECT_EQ(state->reportedId(), c.id == 20 ? 20 : -1) << c.id;
    }
    EXPECT_EQ(kGmStateMemberOrder[15], 17);
    EXPECT_EQ(kGmStateMemberOrder[17], 15);
}

// The hook is a plain function with no data of its own, so it reaches the fixture's trace through
// this pointer, without a null check.
std::vector<std::string>* g_trace = nullptr;
void recordTrace(const std::string& line) { g_trace->push_back(line); }

class LeastFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetBattleStateBlock();
        resetScriptedBattleGlobals();
        // Set after the resets so that they cannot overwrite it. -1 satisfies none of the phase
        // tests that let a waiting state go on.
        battleScriptPhase = -1;
        g_trace = &trace;
        setFieldTraceHook(&recordTrace);
        context.result = &result;
    }
    void TearDown() override {
        // The hook is removed before its pointer is cleared, or a late trace line would be written
        // through null.
        setFieldTraceHook(nullptr);
        g_trace = nullptr;
        resetScriptedBattleGlobals();
        resetBattleStateBlock();
    }
    // One update pass as the battle mode runs it; false once the battle is over.
    bool pass(GmStateMgr& mgr) {
        // Requests come before the update, so one made in an update is carried out at the start of
        // the next pass, while one made in an enter is followed at once.
        mgr.processRequests();
        return mgr.updateTop(1.0f / 60);
    }

    RecordingContext context;
    BtlReturn result;
    std::vector<std::string> trace;
};

TEST_F(LeastFlowTest, ABattleRunsFromTheOpeningToTheAfterBattleStep) {
    GmStateMgr mgr(&context);
    mgr.pushState(kGmStateEnter);
    // pushState enters the state directly, so both calls are recorded before the first pass.
    EXPECT_EQ(context.calls, (std::vector<std::string>{"hide", "setUpField"}));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pass(mgr));
    EXPECT_EQ(mgr.top(), mgr.getState(kGmStateEnter)) << "waits for the scene";
    context.ready = true;
    // The whole opening fits in this pass, but its change to the start wait is only requested; the
    // next pass carries it out.
    ASSERT_TRUE(pass(mgr));
    EXPECT_EQ(context.calls, (std::vector<std::string>{"hide", "setUpField", "show",
                                                      "startBattle", "playBattleMusic"}));
    EXPECT_EQ(context.frameTimeLimit, 1.0f);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pass(mgr));
    EXPECT_EQ(mgr.top(), mgr.getState(kGmStateSelectTurn)) << "stands until an outcome";
    battleEndRequested = true;
    // A value the context never gives as an outcome here, so the victory below must have been
    // written by the end check.
    result.result = -5;
    bool running = true;
    // Four passes are enough: the end is requested, the chain runs to the result start, the count
    // follows, and the after-battle state answers false. The limit of 10 keeps a stuck flow from
    // looping forever.
    for (int i = 0; i < 10 && running; ++i) running = pass(mgr);
    EXPECT_FALSE(running);
    EXPECT_EQ(result.result, BtlReturn::kVictory);
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "battle state 0", "battle state 20", "battle state 2", "battle state 17",
                         "battle state 18", "battle state 19", "battle state 22",
                         "battle state 23", "battle state 24", "battle state 27"}));
}

TEST_F(LeastFlowTest, ScriptedHandshakesWaitForTheirPhases) {
    battleScriptVars[kBattleWordScripted] = 1;
    GmStateMgr mgr(&context);
    mgr.changeState(kGmStateStartWait);
    EXPECT_EQ(battleScriptPhase, 1);
    ASSERT_TRUE(pass(mgr));
    EXPECT_EQ(mgr.top(), mgr.getState(kGmStateStartWait));
    battleScriptPhase = 2;
    ASSERT_TRUE(pass(mgr));
    // The first pass with phase 2 only requests the change; this one enters select-turn.
    ASSERT_TRUE(pass(mgr));
    EXPECT_EQ(mgr.top(), mgr.getState(kGmStateSelectTurn));

    // The end wait: phase 7 published; phase 8 goes to the results or straight on.
    for (const std::int32_t showResults : {1, 0}) {
        battleScriptVars[kBattleWordShowResults] = showResults;
        // changeState replaces the whole stack, so the second round does not depend on where the
        // first one ended.
        mgr.changeState(kGmStateEndWait);
        EXPECT_EQ(battleScriptPhase, 7);
        ASSERT_TRUE(pass(mgr));
        EXPECT_EQ(mgr.top(), mgr.getState(kGmStateEndWait));
        battleScriptPhase = 8;
        // Cleared after the wait was entered, so the first line is the state that follows it.
        trace.clear();
        pass(mgr);
        mgr.processRequests();
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.front(), showResults == 1 ? "battle state 23" : "battle state 27");
    }

    // The turn-event wait: phase 3 becomes 4 and waits; the end request goes to the end check.
    battleScriptPhase = 3;
    mgr.changeState(kGmStateTurnEventWait);
    EXPECT_EQ(battleScriptPhase, 4);
    ASSERT_TRUE(pass(mgr));
    EXPECT_EQ(mgr.top(), mgr.getState(kGmStateTurnEventWait));
    battleEndRequested = true;
    pass(mgr);
    mgr.processRequests();
    // The end check does not stay on top either: its chain runs on to the end wait in the same
    // call, so the test only asks that the turn-event wait has been left.
    EXPECT_NE(mgr.top(), mgr.getState(kGmStateTurnEventWait));
}

TEST_F(LeastFlowTest, TheStartWaitGoesToTheWaitWhileAFieldActRuns) {
    context.fieldAct = true;
    GmStateMgr mgr(&context);
    mgr.changeState(kGmStateStartWait);
    // No update runs in between, so the wait state is still on top when it is checked.
    mgr.processRequests();
    EXPECT_EQ(mgr.top(), mgr.getState(kGmStateWaitAction));
}

}  // namespace
}  // namespace gm_state_test
