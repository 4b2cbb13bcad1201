// The main menu's state manager with the event-management state: entering builds the ledger and
// shows the background, the state pops itself when the ledger ends, the state below is
// suspended and resumed around it, and popped states are deleted after the update step.
#include "menu/main/main_menu_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/screen/event_management_test_support.h"
#include "menu/main/main_menu_state_event_management.h"

namespace main_menu_state_test {

using Strings = std::vector<std::string>;

// A state below the ledger that writes its calls into a log.
class LoggedState : public MainMenuStateBase {
public:
    // The id 3 is not one that createState makes; the test pushes this state itself.
    LoggedState(MainMenuStateMgr* manager, Strings* log)
        : MainMenuStateBase(nullptr, manager, nullptr, 3), m_log(log) {}
    // Writes through a plain pointer, so the log must outlive the state.
    ~LoggedState() override { m_log->push_back("deleted"); }
    void enter() override { m_log->push_back("enter"); }
    void leave() override { m_log->push_back("leave"); }
    void resume() override { m_log->push_back("resume"); }
    void suspend() override { m_log->push_back("suspend"); }

private:
    Strings* m_log;
};

// Adds a window set and a state manager to the ledger fixture. The manager gets no main menu, only
// the windows, whose background the ledger state shows and hides.
class MainMenuLedgerState : public event_management_test::LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it is checked
        // before more is built on it.
        if (HasFatalFailure()) return;
        windowSet = std::make_unique<MainMenuWinSet>();
        stateMgr = std::make_unique<MainMenuStateMgr>(nullptr, windowSet.get());
    }
    // The states and windows go before the heaps they came from.
    void TearDown() override {
        // The manager goes first, because it and its states hold plain pointers to the window set.
        stateMgr.reset();
        windowSet.reset();
        LedgerTest::TearDown();
    }
    // One frame in the order input, update, draw; states popped during input or update are deleted
    // at the end of the update.
    void step() {
        manager().inputStep(event_management_test::kFrame);
        manager().updateStep(event_management_test::kFrame);
        manager().draw();
    }
    void pressOn(std::uint32_t logical) {
        pad->poll();
        pad->press(logical);
        step();
    }

    MainMenuStateMgr& manager() { return *stateMgr; }
    MainMenuWinSet* windows() { return windowSet.get(); }

    std::unique_ptr<MainMenuWinSet> windowSet;
    std::unique_ptr<MainMenuStateMgr> stateMgr;
};

TEST_F(MainMenuLedgerState, StateTwentyTwoRunsTheLedgerAndPopsItselfWhenItEnds) {
    Strings log;
    manager().pushState(vantor::newObject<LoggedState>(&manager(), &log));
    // The stack was empty, so there was no state to suspend and the log holds the entry alone.
    EXPECT_EQ(log, Strings{"enter"});
    log.clear();

    MainMenuStateBase* state = manager().createState(MainMenuStateMgr::kEventManagement);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->id(), 22);
    EXPECT_EQ(manager().top(), state);
    EXPECT_EQ(log, Strings{"suspend"});
    log.clear();
    auto* ledgerState = dynamic_cast<MainMenuStateEventManagement*>(state);
    ASSERT_NE(ledgerState, nullptr);
    ASSERT_NE(ledgerState->ledger(), nullptr);
    EXPECT_EQ(ledgerState->ledger()->stateStack()->size(), 1u);
    MainMenuWinBackGround* backGround = getMainMenuBackGround(windows());
    ASSERT_NE(backGround, nullptr);
    // The count of 1 shows that this is the window enter() made and played, not a new one.
    EXPECT_EQ(backGround->showCount(), 1);
    EXPECT_TRUE(backGround->shown());

    // Three frames without a press: the ledger goes on, so its state stays on top and the state
    // below gets no call.
    for (int i = 0; i < 3; ++i) {
        pad->poll();
        step();
    }
    EXPECT_EQ(manager().top(), state);
    EXPECT_EQ(log, Strings{});

    // A single frame does it all: the ledger ends, updateStep pops its state, leave() hides the
    // background, the state below resumes, and the popped state is deleted before the update
    // returns, hence the popped count of 0.
    pressOn(scripted_pad::kCancel);
    EXPECT_EQ(manager().size(), 1u);
    EXPECT_NE(manager().top(), state);
    EXPECT_EQ(log, Strings{"resume"});
    // The window set owns the background, so the pointer outlives the ledger's state.
    EXPECT_EQ(backGround->hideCount(), 1);
    EXPECT_FALSE(backGround->shown());
    EXPECT_EQ(manager().poppedCount(), 0u);

    // Popped and deleted inside the test, because the state's destructor writes to the local log,
    // which is gone by TearDown.
    manager().popState();
    // No update step has run since the pop, so the state has left but is still queued.
    EXPECT_EQ(manager().poppedCount(), 1u);
    EXPECT_EQ(log, (Strings{"resume", "leave"}));
    manager().deletePopped();
    EXPECT_EQ(log, (Strings{"resume", "leave", "deleted"}));
    EXPECT_EQ(manager().top(), nullptr);
}

TEST_F(MainMenuLedgerState, OnlyStateTwentyTwoIsMade) {
    // 21 and 23 are the neighbours of 22, so a range test in place of the exact match would fail
    // here.
    for (const std::int32_t id : {0, 21, 23, -1})
        EXPECT_EQ(manager().createState(id), nullptr) << id;
    EXPECT_EQ(manager().size(), 0u);
    EXPECT_EQ(getMainMenuBackGround(nullptr), nullptr);
    // Both calls give the same window, so the set makes it only once.
    EXPECT_EQ(getMainMenuBackGround(windows()), getMainMenuBackGround(windows()));
}

}  // namespace main_menu_state_test
