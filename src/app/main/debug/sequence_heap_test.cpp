// The heap test sequence on the application's sequence manager: its ten rows, the rows' actions,
// the costume-substitution switches around its life, and its end on cross.
#include "app/main/debug/sequence_heap.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/framework/framework_test_support.h"
#include "app/main/debug/sequence_test_support.h"
#include "app/memory/allocation_tracker.h"
#include "app/memory/memory_allocator.h"
#include "data/party/party_roster.h"
#include "data/party/party_services.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "event/chara/player_chara_list.h"
#include "event/chara_debug.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"

namespace {

using debug_sequence_test::AppSequences;

// Runs the heap sequence on the application's manager with scripted presses and checks its rows,
// their effects and its end. The fixture builds the file system, heaps, list files and application
// in that order, since the later ones lean on the earlier. Two plain functions stand in for the
// debugger through hooks and share these globals with the tests: one counts breaks, the other
// reports the presence a test has chosen. The test of row 5 reads the debug output back through
// the line parser below.
int g_heapSeqBreaks = 0;
bool g_heapSeqDebugger = false;
void heapSeqCountBreak() { ++g_heapSeqBreaks; }
bool heapSeqDebuggerPresent() { return g_heapSeqDebugger; }

// Whether text[at..] starts with one or more digits; moves at past them.
bool heapSeqSkipDigits(const std::string& text, std::size_t& at) {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    // False means that at has not moved. A minus sign is no digit, so a line with -1 for main or
    // default is refused.
    return at > from;
}

// The name of a heap line "NAME: main N, unaligned -1, default N" (NAME of capitals, digits and
// underscores), or empty when the line has another shape.
std::string heapSeqLineName(const std::string& line) {
    std::size_t at = 0;
    while (at < line.size() && ((line[at] >= 'A' && line[at] <= 'Z') ||
                                (line[at] >= '0' && line[at] <= '9') || line[at] == '_'))
        ++at;
    const std::string name = line.substr(0, at);
    // Matches the text at the current position and steps past it, or leaves the position alone.
    // The position never passes the end of the line, which compare would answer with an exception.
    const auto literal = [&](const char* text) {
        const std::string want(text);
        if (line.compare(at, want.size(), want) != 0) return false;
        at += want.size();
        return true;
    };
    // The tests run left to right and each moves the position, so their order is the line format.
    // For "AB_1: main 8192, unaligned -1, default 0" it goes 4, 11, 15, 39, 40, and 40 is the
    // line's length, so nothing trails.
    if (name.empty() || !literal(": main ") || !heapSeqSkipDigits(line, at) ||
        !literal(", unaligned -1, default ") || !heapSeqSkipDigits(line, at) || at != line.size())
        return {};
    return name;
}

class HeapSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A system with a file system: the choice list loads its menu files.
        system = std::make_unique<z64test::MountedFolder>("TEMP:", 4);
        heaps = std::make_unique<z64test::ScopedEngineHeaps>();
        // Takes the heaps by reference, so they are made before it and reset after it.
        choiceFiles = std::make_unique<balloon_select_test::ScopedChoiceListFiles>(*heaps);
        app.start();
        // These globals outlive a fixture, so each test starts them afresh.
        g_heapSeqBreaks = 0;
        g_heapSeqDebugger = false;
        win32::setDebugBreakHook(&heapSeqCountBreak);
        win32::setDebuggerPresentHook(&heapSeqDebuggerPresent);
    }
    void TearDown() override {
        win32::setDebugBreakHook(nullptr);
        win32::setDebuggerPresentHook(nullptr);
        // The switch and the break id belong to the tracker, not to the fixture; left set, they
        // would reach the next test.
        SequenceHeapTest::setBreakOnId(false);
        allocationTracker().setBreakId(0);
        // The application stops while the heaps and files its sequences use still exist; the rest
        // then goes in the reverse of the setup order.
        app.stop();
        choiceFiles.reset();
        heaps.reset();
        system.reset();
    }

    SequenceHeapTest* push() {
        auto* sequence = new SequenceHeapTest();
        // The manager deletes the sequence when it is popped, so the returned pointer can be
        // followed only until then.
        app.manager()->push(sequence);
        return sequence;
    }
    // Decides a row of the list as the player does: the cursor on it, a press of confirm.
    void decide(SequenceHeapTest* sequence, std::int32_t row) {
        sequence->getList()->setCursor(row);
        // The press takes a mask of buttons, not an index: button 2 gives 4.
        app.press(1u << kConfirmButton);
    }
    static constexpr std::uint32_t kConfirmButton = 2;

    std::unique_ptr<z64test::MountedFolder> system;
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
    std::unique_ptr<balloon_select_test::ScopedChoiceListFiles> choiceFiles;
    AppSequences app;
};

TEST_F(HeapSequenceTest, TenRowsTitledTestAndTheSwitchesOffWhileItLives) {
    // Both starting states are tried because the sequence must end with the switches on even when
    // they were off before it.
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "switches on before" : "switches off before");
        SequenceHeapTest::setCostumeSubstitution(before);
        SequenceHeapTest* sequence = push();
        EXPECT_FALSE(isCostumeSubstitutionOn());
        EXPECT_FALSE(isDollBodySubstitutionOn());
        BalloonSelect* list = sequence->getList();
        ASSERT_NE(list, nullptr);
        const std::vector<std::string> rows = {"dump video heap",
                                               "clear video heap counter",
                                               "enable video heap counter-break",
                                               "setup counter-break value (now: -1)",
                                               "free fix chara",
                                               "mem-check chara",
                                               "load master chara",
                                               "dump mgfx system heap",
                                               "dump system heap",
                                               "dump user heap"};
        EXPECT_EQ(list->options(), rows);
        EXPECT_EQ(list->helpLabel(), "test");
        EXPECT_EQ(list->visibleRows(), 10);
        EXPECT_TRUE(list->isOpen());
        app.frame();
        EXPECT_EQ(app.top(), sequence);

        // Cross pops it off the manager: both switches are on again.
        app.press(1u << SequenceHeapTest::kEndButton);
        // The sequence has been deleted by now, so its pointer is compared but not followed.
        EXPECT_NE(app.top(), sequence);
        EXPECT_TRUE(isCostumeSubstitutionOn());
        EXPECT_TRUE(isDollBodySubstitutionOn());
    }
}

TEST_F(HeapSequenceTest, RowTwoToggledTwiceGivesBackItsTextAndSwitch) {
    SequenceHeapTest* sequence = push();
    app.frame();
    // A copy, because deciding row 2 rebuilds the options.
    const std::string first = sequence->getList()->options()[2];
    const bool was = SequenceHeapTest::getBreakOnId();
    decide(sequence, 2);
    EXPECT_NE(SequenceHeapTest::getBreakOnId(), was);
    EXPECT_EQ(sequence->getList()->options()[2], "disable video heap counter-break");
    EXPECT_TRUE(sequence->getList()->isActive());
    decide(sequence, 2);
    EXPECT_EQ(SequenceHeapTest::getBreakOnId(), was);
    EXPECT_EQ(sequence->getList()->options()[2], first);
    EXPECT_EQ(app.top(), sequence);
}

TEST_F(HeapSequenceTest, RowThreeBreaksOnlyWithADebuggerAndSetsTheBreakId) {
    SequenceHeapTest* sequence = push();
    app.frame();
    // A value the row would not write itself, so the check below shows that the row replaced it.
    allocationTracker().setBreakId(5);
    decide(sequence, 3);
    // With no debugger reported the stop is skipped, yet the rest of the row still runs and sets
    // the id.
    EXPECT_EQ(g_heapSeqBreaks, 0);
    EXPECT_EQ(allocationTracker().getBreakId(), 0xFFFFFFFFu);
    EXPECT_EQ(SequenceHeapTest::getCounterBreakValue(), -1);

    g_heapSeqDebugger = true;
    // Set to 5 again; otherwise the id left by the first decision would satisfy the later check on
    // its own.
    allocationTracker().setBreakId(5);
    decide(sequence, 3);
    EXPECT_EQ(g_heapSeqBreaks, 1);
    EXPECT_EQ(allocationTracker().getBreakId(), 0xFFFFFFFFu);
    EXPECT_EQ(sequence->getList()->options()[3], "setup counter-break value (now: -1)");
}

TEST_F(HeapSequenceTest, TheOtherRowsActAndLeaveTheListActive) {
    SequenceHeapTest* sequence = push();
    app.frame();
    // Rows 2, 3 and 5 have tests of their own.
    for (const std::int32_t row : {0, 1, 4, 6, 7, 8, 9}) {
        SCOPED_TRACE(row);
        Chara* held = acquireChara(3, nullptr);
        // Cleared after the character is acquired, so entries from that call are not taken for the
        // row's.
        clearCharaRegistryLog();
        decide(sequence, row);
        EXPECT_EQ(app.top(), sequence);
        EXPECT_TRUE(sequence->getList()->isActive());
        const std::vector<std::string>& log = charaRegistryLog();
        // Emptying the registries (row 4) leaves a character outside them to its holder.
        EXPECT_EQ(charaHolders(3), 1);
        releaseChara(held);
        // Compares two truths, so it checks both ways: row 6 must log the preparation, and the
        // other rows must not.
        EXPECT_EQ(std::find(log.begin(), log.end(), "prepare 0 0") != log.end(), row == 6);
    }
}

TEST_F(HeapSequenceTest, RowFiveReportsEachCheckedCharacterOnTheDebugOutput) {
    const std::int32_t player = vantor::partySaveServices().playerCharaId();
    std::vector<std::int32_t> others;
    // Picks the first two ids that are not the player's: player 0 gives 1 and 2, player 1 gives 0
    // and 2.
    for (std::int32_t i = 0; i < 9 && others.size() < 2; ++i) {
        if (i != player) others.push_back(i);
    }
    for (const std::int32_t i : others) vantor::partyRosterAdd(i);
    // Without this the later check that the roster lost its members could pass on a roster that
    // never had them.
    ASSERT_TRUE(vantor::isInRoster(others[0]));

    SequenceHeapTest* sequence = push();
    app.frame();
    // Capturing starts after the push and the first frame, which keeps their output out of the
    // line count.
    vantor::framework_test::DebugCapture capture;
    decide(sequence, 5);
    const std::string output = capture.take();

    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 30u) << output;
    // The heaps answer their use to 8 KiB, so a small character may show 0 bytes; the unaligned
    // type has no heap here and takes no mark.
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string name = heapSeqLineName(lines[n]);
        ASSERT_FALSE(name.empty()) << lines[n];
        // Line n must name entry n of the table, so the order of the report is checked as well as
        // its content.
        EXPECT_EQ(name, getCharaEnumName(SequenceHeapTest::kCheckedCharas[n]));
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(lines.front().rfind("CHARA_", 0), 0u);
    // Nothing is left behind: no character, no heap mark, no member but the player.
    EXPECT_EQ(liveCharaCount(), 0u);
    // An answer of -1 means no mark was left to pop, so the row popped as many as it pushed.
    EXPECT_EQ(vantor::popHeapUsageMark(), -1);
    for (const std::int32_t i : others) EXPECT_FALSE(vantor::isInRoster(i)) << i;
    EXPECT_EQ(app.top(), sequence);
}

}  // namespace
