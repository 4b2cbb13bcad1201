// The event-management ledger: empty tabs, the two tabs' groups and entries, tab changes, the
// entry list's browsing and info panel, achievement rows, the title icon, the state stack's
// order and the windows' animations.
#include "event/screen/event_management_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "event/screen/event_management_test_support.h"
#include "testing/known_answer.h"

namespace event_management_menu_test {

using event_management_test::entry;
using event_management_test::kNextTab;
using event_management_test::kPreviousTab;
using event_management_test::kSlideFrames;
using event_management_test::LedgerTest;
using Strings = std::vector<std::string>;

// Rows: group 2 holds a running and a finished entry, group 5 one more running entry with
// achievements, group 0 a finished one.
class LedgerMenuTest : public LedgerTest {
protected:
    // The base SetUp runs first because its resetState empties the ledger rows; rows set before it
    // would be lost.
    void SetUp() override {
        LedgerTest::SetUp();
        // A fatal assertion returns only from the function it fails in, so a failure of the base
        // SetUp has to be asked for before going on.
        if (HasFatalFailure()) return;
        setRows({entry(0, 2, "Running", 10, 11), entry(1, 2, "Done", 12, 13),
                 entry(2, 5, "Errand", 14, -1, {0, 1}), entry(3, 0, "Prologue", 16, 17)});
    }
    // Marks the start events of all four rows and the end events 13 and 17, but not 11. "Running"
    // and "Errand" (end -1) are therefore under way and "Done" and "Prologue" finished, which
    // gives tab 0 the groups 2 and 5 and tab 1 the groups 0 and 2.
    void runMixed() { run({10, 12, 13, 14, 16, 17}); }
    std::string infoText(const char* name) const {
        return textOf(vantor::UINode::findText(find("info"), name));
    }
};

// No event has run, so both tab lists are empty and confirm takes the group state's empty-list
// branch: sound 258, no chosen group, no second state.
TEST_F(LedgerMenuTest, WithNothingStartedConfirmOnlySoundsAndCancelLeaves) {
    EventManagementMenu& menu = openLedger();
    EXPECT_TRUE(menu.tabList(0).empty());
    EXPECT_TRUE(menu.tabList(1).empty());
    ASSERT_EQ(menu.stateStack()->size(), 1u);
    EXPECT_EQ(groups().menu()->getItemCount(), 0);
    idle();
    pressDecide();
    EXPECT_EQ(sounds, Strings{"playSe 258"});
    EXPECT_EQ(menu.stateStack()->size(), 1u);
    EXPECT_EQ(menu.chosenGroup(), -1);
    EXPECT_TRUE(groups().isActive());
    // The press is answered again: the menu stayed active.
    pressDecide();
    EXPECT_EQ(sounds, (Strings{"playSe 258", "playSe 258"}));
    // Cancel pops the one state left, and the empty stack is what makes the ledger finished.
    pressCancel();
    EXPECT_TRUE(menu.isFinished());
    EXPECT_FALSE(groups().isOpen());
    EXPECT_FALSE(groups().isActive());
}

TEST_F(LedgerMenuTest, EachTabListsOnlyItsOwnEntriesOfAGroup) {
    runMixed();
    EventManagementMenu& menu = openLedger();
    // Group 2 stands in both lists because it holds a running and a finished entry.
    EXPECT_EQ(menu.tabList(0), (std::vector<std::int32_t>{2, 5}));
    EXPECT_EQ(menu.tabList(1), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(itemTexts(groups().menu()), (Strings{"Group 2", "Group 5"}));

    idle();
    pressDecide();
    ASSERT_EQ(menu.stateStack()->size(), 2u);
    EXPECT_EQ(menu.chosenGroup(), 2);
    EXPECT_EQ(itemTexts(entries().menu()), Strings{"Running"});
    EXPECT_EQ(infoText("title"), "Running");
    // Opening a group suspends the group state, which deactivates its window; the entry state's
    // window takes over the input.
    EXPECT_FALSE(groups().isActive());
    EXPECT_TRUE(entries().isActive());

    pressCancel();
    ASSERT_EQ(menu.stateStack()->size(), 1u);
    EXPECT_TRUE(groups().isActive());
    EXPECT_FALSE(entries().isOpen());
    // The panel stops counting as open as soon as it is told to close, even while its closing
    // animation still runs.
    EXPECT_FALSE(info().isOpen());

    press(kNextTab);
    EXPECT_EQ(itemTexts(groups().menu()), (Strings{"Group 0", "Group 2"}));
    // The cursor moves to row 1 of the groups 0 and 2, so group 2 is opened a second time, now
    // from the finished tab, and has to list "Done" instead of "Running".
    pressDown();
    pressDecide();
    ASSERT_EQ(menu.stateStack()->size(), 2u);
    EXPECT_EQ(menu.chosenGroup(), 2);
    EXPECT_EQ(itemTexts(entries().menu()), Strings{"Done"});
    EXPECT_EQ(infoText("title"), "Done");
    EXPECT_EQ(infoText("desc"), "Done desc");
}

TEST_F(LedgerMenuTest, TabChangesAlternateEitherWayWithTheirSound) {
    runMixed();
    EventManagementMenu& menu = openLedger();
    idle();
    struct Step {
        std::uint32_t button;
        std::int32_t tab;
    };
    // Starting from tab 0, the steps wrap in both directions: next leads from 1 back to 0, and
    // previous leads from 0 to 1.
    const Step steps[] = {{kNextTab, 1},     {kNextTab, 0},     {kPreviousTab, 1},
                          {kPreviousTab, 0}, {kPreviousTab, 1}, {kNextTab, 0}};
    for (const Step& step : steps) {
        // Cleared for each step, so that the comparison below proves exactly one sound per tab
        // change.
        sounds.clear();
        press(step.button);
        EXPECT_EQ(menu.currentTab(), step.tab) << step.button;
        EXPECT_EQ(groups().selectedTab(), step.tab);
        EXPECT_EQ(sounds, Strings{"playSe 267"});
        // Each tab has two images, and exactly one of them may be visible: the select image on the
        // current tab, the normal one on the other.
        for (std::int32_t t = 0; t < 2; ++t) {
            EXPECT_EQ(groups().tab(t).select->isVisible(), t == step.tab) << t;
            EXPECT_EQ(groups().tab(t).normal->isVisible(), t != step.tab) << t;
        }
        EXPECT_EQ(itemTexts(groups().menu()), step.tab == 0 ? (Strings{"Group 2", "Group 5"})
                                                            : (Strings{"Group 0", "Group 2"}));
    }
    EXPECT_EQ(menu.stateStack()->size(), 1u);
}

TEST_F(LedgerMenuTest, TheEntryListOnlyBrowsesAndRefreshesTheInfo) {
    // Both rows start with event 10 and have no end, so one flag lists them together in group 4.
    // Achievement 0 belongs to "First" alone.
    setRows({entry(0, 4, "First", 10, -1, {0}), entry(1, 4, "Second", 10, -1)});
    AchievementRow row;
    row.name = "Gather herbs";
    AchievementTable::instance()->appendRow(row);
    run({10});
    EventManagementMenu& menu = openLedger();
    idle();
    pressDecide();
    ASSERT_EQ(menu.stateStack()->size(), 2u);
    EXPECT_EQ(itemTexts(entries().menu()), (Strings{"First", "Second"}));
    EXPECT_EQ(infoText("title"), "First");
    EXPECT_TRUE(info().row(0).node->isVisible());
    EXPECT_EQ(textOf(info().row(0).desc), "Gather herbs");

    sounds.clear();
    // The entry state has no branch for a confirm, so nothing is pushed and no sound is played,
    // and the menu must not keep a decided result either.
    pressDecide();
    EXPECT_EQ(menu.stateStack()->size(), 2u);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(entries().inputResult(), vantor::UI_MENU_RESULT_NONE);

    pressDown();
    EXPECT_EQ(entries().cursor(), 1);
    EXPECT_EQ(infoText("title"), "Second");
    EXPECT_EQ(infoText("desc"), "Second desc");
    // "Second" has no achievements, so the target row that "First" filled has to be hidden again
    // when the cursor moves.
    for (std::int32_t i = 0; i < nspEM::EMWinInfo::kTargetRows; ++i)
        EXPECT_FALSE(info().row(i).node->isVisible()) << i;
}

// Achievement 0 counts to Prm1 (a plain count), so its maximum is the row's first parameter.
TEST_F(LedgerMenuTest, TargetRowsShowNamesChecksAndProgressAboveOne) {
    struct Case {
        std::int32_t maximum, count, state;
        bool checked, progressShown;
        const char* now;
        const char* max;
    };
    // A count of 3 of 5 shows its progress, a maximum of 1 shows none, and state 2 checks the row.
    const Case cases[] = {
        {5, 3, 0, false, true, "3", "5"},
        {1, 0, 0, false, false, "", ""},
        {5, 5, 2, true, false, "", ""},
    };
    for (const Case& c : cases) {
        // The table is rebuilt for every case, so the appended row gets index 0 again and no count
        // or state is carried over from the case before.
        AchievementManager::destroy();
        AchievementTable::destroy();
        clearAchievementRecords();
        AchievementRow row;
        row.name = "Target";
        row.workCond = 87;
        row.prm[0] = c.maximum;
        AchievementTable::instance()->appendRow(row);
        // The manager is rebuilt once the new row is in the table; the count and state of the case
        // are written after that.
        AchievementManager::instance().rebuild();
        setAchievementValue(0, 0, c.count);
        setAchievementState(0, c.state);
        openLedger();
        // The row is copied, but its members are pointers to the layout's nodes, so calls on the
        // copy change the open panel.
        nspEM::EMInfoTargetRow target = info().row(0);
        // A shown progress must come from this row, not from the layout's start.
        target.progress->setVisible(!c.progressShown && c.state != 2);
        target.show(0);
        // Names the failing case by a number: a maximum of 5 with state 2 gives 502, and the other
        // two cases give 500 and 100.
        SCOPED_TRACE(c.maximum * 100 + c.state);
        EXPECT_TRUE(target.node->isVisible());
        EXPECT_EQ(textOf(target.desc), "Target");
        EXPECT_EQ(target.checkOn->isVisible(), c.checked);
        EXPECT_EQ(target.checkOff->isVisible(), !c.checked);
        if (c.state != 2) {
            EXPECT_EQ(target.progress->isVisible(), c.progressShown);
        }
        if (c.progressShown) {
            EXPECT_EQ(textOf(target.now), c.now);
            EXPECT_EQ(textOf(target.max), c.max);
        }
        // An achievement of -1 stands for an unused target and hides the whole row.
        target.show(-1);
        EXPECT_FALSE(target.node->isVisible());
    }
}

TEST_F(LedgerMenuTest, TheTitleIconFollowsTheGroupAndCharacterZerosCostume) {
    struct Case {
        std::int32_t group, icon;
    };
    // The icon is not simply the group number: 12 gives 13 and 13 gives 19, while 14 and -1 fall
    // back to 0. Group 0 gives 0 here because the costume answer still says default.
    const Case cases[] = {{1, 0},   {2, 2},  {7, 7},  {11, 11}, {12, 13},
                          {13, 19}, {14, 0}, {-1, 0}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(nspEM::EMWinInfo::titleIconOf(c.group), c.icon) << c.group;
    // With another costume the same group 0 turns to icon 16, and the question must have been
    // asked about character 0.
    costume.wearingDefault = false;
    EXPECT_EQ(nspEM::EMWinInfo::titleIconOf(0), 16);
    EXPECT_EQ(costume.asked.back(), 0);

    runMixed();
    openLedger();
    idle();
    press(kNextTab);
    pressDecide();  // group 0 of the finished tab
    ASSERT_EQ(ledger->chosenGroup(), 0);
    vantor::UINode* icon = find("info/title_icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->asImage()->getImageNo(), 16);
    costume.wearingDefault = true;
    // Row 3 is "Prologue" of group 0. Showing it again has to ask for the costume anew, so the
    // icon changes from 16 to 0 while the panel stays open.
    info().showEntry(&getEventManagementData().entries()[3]);
    EXPECT_EQ(icon->asImage()->getImageNo(), 0);
}

// A state that writes its calls into a log.
class LoggedState : public nspEM::EMStateBase {
public:
    // The base class just stores the menu pointer, so null is enough as long as no override here
    // uses it.
    LoggedState(Strings* log, const char* name) : EMStateBase(nullptr), m_log(log), m_name(name) {}
    ~LoggedState() override { note("deleted"); }
    void enter() override { note("enter"); }
    void leave() override { note("leave"); }
    void resume() override { note("resume"); }
    void suspend() override { note("suspend"); }

private:
    void note(const char* what) { m_log->push_back(m_name + " " + what); }
    Strings* m_log;
    std::string m_name;
};

TEST(EMStateStackOrder, PushSuspendsEntersResumesAndPopLeavesDeletesResumes) {
    // Declared before the stack and so destroyed after it: states still on the stack at the end
    // would write to the log from their destructors.
    Strings log;
    EMStateStack stack(nullptr);
    // The stack owns and deletes what it is given, so the states are made with the framework's
    // newObject and not held by the test.
    stack.pushState(vantor::newObject<LoggedState>(&log, "A"));
    EXPECT_EQ(log, (Strings{"A enter", "A resume"}));
    log.clear();
    stack.pushState(vantor::newObject<LoggedState>(&log, "B"));
    EXPECT_EQ(log, (Strings{"A suspend", "B enter", "B resume"}));
    log.clear();
    // An unknown kind must have no effect at all; the current top is not even suspended.
    stack.push(7);  // no such kind
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stack.size(), 2u);
    stack.pop();
    // The old top leaves and is deleted before the state below it is resumed, so a resumed state
    // can rely on the other being gone.
    EXPECT_EQ(log, (Strings{"B leave", "B deleted", "A resume"}));
    log.clear();
    stack.pop();
    EXPECT_EQ(log, (Strings{"A leave", "A deleted"}));
    EXPECT_TRUE(stack.empty());
    log.clear();
    // Popping an empty stack is allowed and does nothing.
    stack.pop();
    EXPECT_TRUE(log.empty());
}

TEST_F(LedgerMenuTest, WindowsStartHiddenAndAnimateOpenAndClosed) {
    runMixed();
    EventManagementMenu& menu = openLedger();
    EXPECT_FALSE(find("event")->isVisible());
    EXPECT_TRUE(info().isClosed());
    EXPECT_FALSE(info().inAnimation()->playing);
    // The group list opened on entering: its animation plays forwards.
    vantor::UIAnimCtrl* groupAnim = groups().inAnimation();
    EXPECT_TRUE(groups().isOpen());
    EXPECT_TRUE(groupAnim->playing);
    EXPECT_FALSE(groupAnim->reverse);
    EXPECT_FALSE(groups().isClosed());
    // The slide takes 12 frames; two more keep the check clear of rounding in the summed frame
    // times.
    idle(kSlideFrames + 2);
    EXPECT_FALSE(groupAnim->playing);

    pressDecide();
    EXPECT_TRUE(find("event")->isVisible());
    EXPECT_TRUE(entries().isOpen());
    EXPECT_TRUE(info().inAnimation()->playing);
    EXPECT_FALSE(info().inAnimation()->reverse);
    idle(kSlideFrames + 2);
    pressCancel();
    // The entry list has no animation in the test layout, so it is hidden and closed at once,
    // while the info panel plays its slide backwards and counts as closed when that ends.
    EXPECT_FALSE(find("event")->isVisible());
    EXPECT_TRUE(entries().isClosed());
    EXPECT_TRUE(info().inAnimation()->playing);
    EXPECT_TRUE(info().inAnimation()->reverse);
    EXPECT_FALSE(info().isClosed());
    idle(kSlideFrames + 2);
    EXPECT_TRUE(info().isClosed());

    pressCancel();
    EXPECT_TRUE(menu.isFinished());
    EXPECT_TRUE(groupAnim->playing);
    EXPECT_TRUE(groupAnim->reverse);
    EXPECT_FALSE(groups().isClosed());
    // The state stack is empty by now, yet updateStep must go on updating the windows and
    // animations so that the closing slide can finish.
    for (int i = 0; i < kSlideFrames + 2; ++i) menu.updateStep(event_management_test::kFrame);
    EXPECT_TRUE(groups().isClosed());
}

TEST_F(LedgerTest, WithoutItsLayoutTheLedgerEndsAtOnce) {
    // Replaces the good layout that SetUp wrote; this has to happen before openLedger, which loads
    // the file.
    writeText(event_management_test::kLayoutFile, "<nothing/>");
    EventManagementMenu& menu = openLedger();
    EXPECT_TRUE(menu.isFinished());
    // Input, update and draw must all cope with a ledger that has no usable layout and no state.
    idle(2);
    menu.draw();
}

// The sample data's layout has every node and animation the windows look up.
TEST_F(LedgerTest, TheSampleLayoutBindsEveryWindow) {
    const std::vector<std::uint8_t> bytes =
        z64test::readKnownAnswer(std::string("sample-data/") + event_management_test::kLayoutFile);
    ASSERT_FALSE(bytes.empty());
    // The sample takes the place of the generated layout, so the lookups below run against its
    // node names.
    writeHost(event_management_test::kLayoutFile, bytes);
    setRows({entry(0, 3, "Sample", 10, -1, {0})});
    run({10});
    EventManagementMenu& menu = openLedger();
    ASSERT_FALSE(menu.isFinished());
    EXPECT_NE(groups().menu(), nullptr);
    EXPECT_NE(entries().menu(), nullptr);
    EXPECT_NE(groups().inAnimation(), nullptr);
    EXPECT_NE(info().inAnimation(), nullptr);
    for (std::int32_t t = 0; t < 2; ++t) {
        EXPECT_NE(groups().tab(t).normal, nullptr) << t;
        EXPECT_NE(groups().tab(t).select, nullptr) << t;
    }
    for (std::int32_t i = 0; i < nspEM::EMWinInfo::kTargetRows; ++i) {
        const nspEM::EMInfoTargetRow& r = info().row(i);
        EXPECT_TRUE(r.node && r.progress && r.now && r.max && r.desc && r.checkOn && r.checkOff)
            << i;
    }
    // These two nodes are expected to be hidden from the opening on, before an entry has been
    // shown.
    EXPECT_FALSE(find("info/failed")->isVisible());
    EXPECT_FALSE(find("info/caution")->isVisible());
    EXPECT_FALSE(find("event")->isVisible());
    EXPECT_EQ(itemTexts(groups().menu()), Strings{"Group 3"});
    idle();
    pressDecide();
    EXPECT_EQ(itemTexts(entries().menu()), Strings{"Sample"});
    EXPECT_TRUE(find("event")->isVisible());
}

}  // namespace event_management_menu_test
