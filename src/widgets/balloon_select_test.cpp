// The choice list's states and results as the screens drive them, its option groups, and the
// event balloon mode's contrast switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/modes/placeholder_modes.h"
#include "widgets/balloon.h"

namespace {

// Steps choice lists frame by frame and checks their state, their result and their cursor, with
// decisions put in through queueResult in place of a real button. The helpers fix the order the
// tests rely on: reset, then fill, then frames of input followed by update. Further tests cover
// the visible rows, the option groups and a global byte that switches the event balloon mode's
// contrast layer.
constexpr float kSelectFrame = 1.0f / 60.0f;

// A list filled and opened as every user does it.
void selectOpenYesNo(BalloonSelect& list) {
    // The reset comes before the fill so that a list used earlier drops its old result and
    // cancelled flag.
    list.resetState();
    list.setOptionList(getBalloonSelectGroup(0), "Select", true, -1);
}

// One frame as the screens run it: input, then update.
void selectFrame(BalloonSelect& list) {
    list.updateInput(kSelectFrame);
    list.update(kSelectFrame);
}

TEST(BalloonSelectState, OpensThenActivatesThenDecidesOrCancels) {
    struct Case {
        std::int32_t queued;
        std::int32_t state;
        bool cancelled;
    };
    // A cancel ends in STATE_DECIDED just as a decision does, so only wasCancelled or the result
    // tells them apart. RESULT_OTHER is reported but leaves the list active.
    const Case cases[] = {
        {BalloonSelect::RESULT_DECIDED, BalloonSelect::STATE_DECIDED, false},
        {BalloonSelect::RESULT_CANCELLED, BalloonSelect::STATE_DECIDED, true},
        {BalloonSelect::RESULT_OTHER, BalloonSelect::STATE_ACTIVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queued);
        BalloonSelect list(2);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_HIDDEN);
        selectOpenYesNo(list);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_OPENING);
        selectFrame(list);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
        EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);

        // The cursor goes to "No" before the result is queued, to check that neither a decision
        // nor a cancel moves it.
        list.setCursor(1);
        list.queueResult(c.queued);
        selectFrame(list);
        EXPECT_EQ(list.result, c.queued);
        EXPECT_EQ(list.getState(), c.state);
        EXPECT_EQ(list.wasCancelled(), c.cancelled);
        EXPECT_EQ(list.getCursor(), 1);

        // Reported once; the state stays.
        selectFrame(list);
        EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
        EXPECT_EQ(list.getState(), c.state);
    }
}

TEST(BalloonSelectState, ADecisionInTheOpeningFrameCountsOnceActive) {
    BalloonSelect list(0);
    selectOpenYesNo(list);
    list.queueResult(BalloonSelect::RESULT_DECIDED);
    // A single frame covers both steps: the list leaves its opening state and takes the waiting
    // decision.
    selectFrame(list);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    EXPECT_EQ(list.result, BalloonSelect::RESULT_DECIDED);
}

TEST(BalloonSelectState, ReactivatingADecidedListAndDeactivating) {
    BalloonSelect list(2);
    selectOpenYesNo(list);
    list.queueResult(BalloonSelect::RESULT_DECIDED);
    selectFrame(list);
    ASSERT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);

    // Disabling clears the result; an inactive list holds the next input until enabled.
    list.setActive(false);
    EXPECT_FALSE(list.isActive());
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
    // Disabling does not touch the state; it is setActive(true) that takes a decided list back to
    // active.
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    list.queueResult(BalloonSelect::RESULT_CANCELLED);
    selectFrame(list);
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);

    list.setActive(true);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
    // The cancel queued while the list was inactive was neither taken nor lost, and it arrives in
    // the first frame after enabling.
    selectFrame(list);
    EXPECT_EQ(list.result, BalloonSelect::RESULT_CANCELLED);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    EXPECT_TRUE(list.wasCancelled());

    // A new fill starts over.
    selectOpenYesNo(list);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_OPENING);
    EXPECT_FALSE(list.wasCancelled());
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
}

TEST(BalloonSelectState, AListWithoutOptionsOrHiddenNeverMoves) {
    BalloonSelect empty(0);
    empty.resetState();
    // Group 3 has no entries, so the list opens with nothing to choose and stays in its opening
    // state, which a filled list leaves after one frame.
    empty.setOptionList(getBalloonSelectGroup(3), "Select", true, -1);
    empty.queueResult(BalloonSelect::RESULT_DECIDED);
    for (int i = 0; i < 3; ++i) selectFrame(empty);
    EXPECT_EQ(empty.getState(), BalloonSelect::STATE_OPENING);
    EXPECT_EQ(empty.result, BalloonSelect::RESULT_NONE);

    // Faded out: hidden, so a later input is not taken.
    BalloonSelect faded(0);
    selectOpenYesNo(faded);
    selectFrame(faded);
    faded.fadeOut();
    // The frame limit stops a fade that never ends from hanging the test; the assert below then
    // reports it.
    for (int i = 0; i < 20 && faded.isFading(); ++i) selectFrame(faded);
    ASSERT_FALSE(faded.isOpen());
    faded.queueResult(BalloonSelect::RESULT_DECIDED);
    selectFrame(faded);
    // A hidden list still says STATE_ACTIVE, so callers must ask isOpen to learn whether it is on
    // screen.
    EXPECT_EQ(faded.getState(), BalloonSelect::STATE_ACTIVE);
    EXPECT_EQ(faded.result, BalloonSelect::RESULT_NONE);
}

TEST(BalloonSelectState, DrawsOnlyWhenShownWithOptions) {
    std::vector<std::string> calls;
    setBalloonCallLog(&calls);
    BalloonSelect list(0);
    // Drawn while still hidden, this call must add nothing to the log, so the count of 1 belongs
    // to the draw after the fill.
    list.draw();
    selectOpenYesNo(list);
    list.draw();
    // The log points at a local vector, so it has to be detached before the test ends.
    setBalloonCallLog(nullptr);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "BalloonSelect::draw"), 1);
}

TEST(BalloonSelectLayout, VisibleRowsAndPosition) {
    const std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", "g"};
    BalloonSelect list(1);
    list.resetState();
    EXPECT_EQ(list.visibleRows(), BalloonSelect::kDefaultVisibleRows);
    list.setOptions(seven, "Select", true);
    EXPECT_EQ(list.visibleRows(), 5);

    // More rows take effect with the next open, limited to the options.
    list.setVisibleRows(9);
    list.open();
    // Nine rows were asked for but there are seven options, so 7 are shown.
    EXPECT_EQ(list.visibleRows(), 7);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_OPENING);
    list.setOptions({"x", "y"}, "Select", true);
    // Filling the list applies the limit by itself, with no separate call to open: two options
    // give 2 rows.
    EXPECT_EQ(list.visibleRows(), 2);

    list.setMenuPosition(70.0f, 225.0f);
    list.open();
    EXPECT_EQ(list.placement(), -1);
    EXPECT_FLOAT_EQ(list.menuX(), 70.0f);
    EXPECT_FLOAT_EQ(list.menuY(), 225.0f);
}

TEST(BalloonSelectGroups, GroupZeroIsYesNoAndOthersAreFixed) {
    const auto texts = [](std::int32_t group) {
        std::vector<std::string> out;
        // A group is an array of strings ended by a null pointer, so an empty group is a lone null
        // and the loop body never runs.
        for (const char* const* list = getBalloonSelectGroup(group); *list; ++list) {
            out.emplace_back(*list);
        }
        return out;
    };
    EXPECT_EQ(texts(0), (std::vector<std::string>{"Yes", "No"}));
    for (std::int32_t group = 1; group <= 14; ++group) EXPECT_TRUE(texts(group).empty()) << group;
    for (std::int32_t group : {-1, 15, 1000}) {
        SCOPED_TRACE(group);
        EXPECT_EQ(texts(group).size(), 1u);
        // Comparing the pointers shows that numbers outside 0..14 share one fallback list rather
        // than equal copies.
        EXPECT_EQ(getBalloonSelectGroup(group), getBalloonSelectGroup(-1));
    }
}

TEST(BalloonContrast, TheEventBalloonModeSkipsItsContrastLayerWhileTheByteIsSet) {
    BalloonBucMode mode(nullptr);
    const std::uint8_t saved = balloonContrastHidden;
    // The 7 shows that any nonzero value hides the layer, and the 0 between the two shows that the
    // skipped flag is worked out anew at each draw.
    for (const std::uint8_t value : {1, 0, 7}) {
        SCOPED_TRACE(static_cast<int>(value));
        balloonContrastHidden = value;
        EXPECT_TRUE(mode.draw());
        EXPECT_EQ(mode.contrastSkipped(), value != 0);
    }
    EXPECT_EQ(mode.draws(), 3);
    // The byte is global, so it is put back for other tests; a failed EXPECT does not leave the
    // function, so this line is still reached.
    balloonContrastHidden = saved;
}

}  // namespace
