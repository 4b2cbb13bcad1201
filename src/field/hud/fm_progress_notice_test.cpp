// The progress notice: what rise starts it, the fill's timing, the hold and the slides, waiting
// for the plain field state, and the baseline a goal change moves.
#include "field/hud/fm_progress_notice.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "mix/recipeidea/goal_progress.h"
#include "testing/engine_heaps.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace fm_progress_notice_test {
namespace {

// 1/8 s: every time below adds up exactly.
constexpr float kNoticeFrame = 0.125f;
// The slide animation has no bindings: it takes its delay, 0.25 s, either way.
constexpr char kNoticeLayout[] =
    "<root><node name=\"progress_notice\"><text name=\"name\"/>"
    "<image name=\"gauge_main\" size_wh=\"200,10\"/>"
    "<anim_ctrl name=\"get_in_notice\" delay=\"0.25\"/></node></root>";

// The trace hook is a plain function, so the kept lines live in a global. SetUp empties it,
// otherwise one test's lines would show up in the next test's comparison.
std::vector<std::string> g_noticeTrace;
void keepNoticeTrace(const std::string& line) {
    // rfind with position 0 can match only at the start, so this is a prefix test. Other field
    // trace lines are dropped, which lets a test compare the whole list exactly.
    if (line.rfind("field notice ", 0) == 0) g_noticeTrace.push_back(line);
}

// A state that only reports its type.
class TypedState : public FMIState {
public:
    explicit TypedState(std::int32_t type) : FMIState("TypedState"), m_type(type) {}
    // The type reaches stateType only here; constructing the state leaves the base's value as it
    // was.
    void begin() override { stateType = m_type; }

private:
    std::int32_t m_type;
};

class FMProgressNoticeTest : public ::testing::Test {
protected:
    // The notice is built last because it takes the layout's root node and, from its first update,
    // depends on the state stack and the goal record.
    void SetUp() override {
        resetGoalRecord();
        g_noticeTrace.clear();
        setFieldTraceHook(&keepNoticeTrace);
        db.clear(true);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(kNoticeLayout), tinyxml2::XML_SUCCESS);
        ASSERT_TRUE(db.getRoot()->readXml(&db, doc.RootElement()));
        root = db.getRoot()->findNode("progress_notice");
        ASSERT_NE(root, nullptr);
        vantor::UINode* anim = root->findNode("get_in_notice");
        slide = anim != nullptr ? anim->asAnimCtrl() : nullptr;
        ASSERT_NE(slide, nullptr);
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
        // With the plain state on top the idle step is free to start. A test that wants it blocked
        // pushes another state over this one.
        states->push(new TypedState(FMStateCore::kTypeNormal));
        notice = new FMProgressNotice(&db, root);
    }
    // The notice goes first, while the stack and the layout nodes it points to still exist. This
    // also runs when an ASSERT in SetUp stopped early; notice is then null and the delete does
    // nothing.
    void TearDown() override {
        delete notice;
        FMStateCore::destroy();
        db.unload();
        resetGoalRecord();
        setFieldTraceHook(nullptr);
    }
    // The manager's order: the layout's animations, then the notice.
    void frame() {
        // Animating first means the notice sees a slide that ended in this very frame. In the
        // other order each slide would seem one frame longer and the counts of 2 below would not
        // hold.
        db.animate(kNoticeFrame);
        notice->update(kNoticeFrame);
    }
    // Frames until the step is reached, at most the bound; the frames run.
    int runUntil(std::int32_t step, int bound = 200) {
        // Returns 0 when the step is already current. The bound ends the loop if the step is not
        // reached; the expectation below then fails without stopping the test, and the caller gets
        // the bound back.
        int frames = 0;
        while (notice->step() != step && frames < bound) {
            frame();
            ++frames;
        }
        EXPECT_EQ(notice->step(), step) << "not reached within " << bound << " frames";
        return frames;
    }
    std::string shownName() {
        const vantor::UIText* text = vantor::UINode::findText(root, "name");
        return text != nullptr && text->getJText() != nullptr ? text->getJText()->text() : "";
    }

    // Members are destroyed in reverse order, so the heaps, declared first, outlive the layout
    // database and the font tables.
    z64test::ScopedEngineHeaps heaps{4u << 20};
    vantor::jtext_test::ScopedAsciiFontTables fonts;
    vantor::UIDataBase db;
    vantor::UINode* root = nullptr;
    vantor::UIAnimCtrl* slide = nullptr;
    FMStateCore* states = nullptr;
    FMProgressNotice* notice = nullptr;
};

// From 40 to 42 is exactly two points, and the rise must be more than two. The baseline must stay
// at 40 through these 40 frames (5 s), so that small rises can still add up to a notice later.
TEST_F(FMProgressNoticeTest, ARiseOfTwoPointsShowsNothing) {
    setGoalRecord("Goal", 5, 40, 42);
    for (int n = 0; n < 40; ++n) frame();
    EXPECT_EQ(notice->step(), FMProgressNotice::kIdle);
    EXPECT_TRUE(g_noticeTrace.empty());
    EXPECT_FALSE(slide->isPlaying());
    EXPECT_EQ(getGoalNotice().from, 40) << "the baseline stays";
    EXPECT_FLOAT_EQ(notice->gaugeValue(), 0.0f);
}

TEST_F(FMProgressNoticeTest, ARiseOfThreePointsShowsTheGaugeAtTheNewValueAtOnce) {
    setGoalRecord("Three more", 5, 40, 43);
    // This frame only switches the step. The step's enter work, which starts the slide and sets up
    // the fill, runs in the next frame, so the slide and gauge are checked after a second one.
    frame();
    EXPECT_EQ(notice->step(), FMProgressNotice::kSlideIn);
    frame();
    EXPECT_TRUE(slide->isPlaying());
    EXPECT_FALSE(slide->reverse);
    EXPECT_EQ(shownName(), "Three more");
    EXPECT_FLOAT_EQ(notice->gaugeValue(), 43.0f);
    EXPECT_FLOAT_EQ(notice->fill().start, 40.0f);
    // At the rate where 25 points give 2.5 s, three points give 0.3 s. The integer part is 0, so
    // there is nothing to animate and the gauge stands at 43 from the start.
    EXPECT_FLOAT_EQ(notice->fill().remaining, 0.0f);
    EXPECT_EQ(getGoalNotice().from, 43) << "stored as it slides in";
    // Ten frames are enough only because the fill takes no time: a two-second fill alone would
    // need 16.
    runUntil(FMProgressNotice::kHold, 10);
    EXPECT_FLOAT_EQ(notice->gaugeValue(), 43.0f);
}

TEST_F(FMProgressNoticeTest, TwentyToFortyFiveFillsOverTwoSecondsHoldsTwoAndSlidesOut) {
    setGoalRecord("Goal", 5, 20, 45);
    frame();
    frame();  // SlideIn entered: the slide plays, the gauge at the old value
    ASSERT_TRUE(slide->isPlaying());
    EXPECT_FLOAT_EQ(notice->gaugeValue(), 20.0f);
    EXPECT_FLOAT_EQ(notice->fill().target, 45.0f);
    EXPECT_FLOAT_EQ(notice->fill().remaining, 2.0f) << "the integer part of 2.5 s";
    // The slide began in the previous frame's update, after that frame's animate call, so it still
    // has its full 0.25 s to run: two frames of 0.125 s.
    EXPECT_EQ(runUntil(FMProgressNotice::kFill), 2) << "the slide's 0.25 s";
    EXPECT_FALSE(slide->isPlaying());

    // Sixteen frames of fill: linear, ending exactly on 45.
    for (int n = 1; n <= 16; ++n) {
        frame();
        // Sixteen frames of 0.125 s make the 2 s. Frame 8, for example, expects 20 + 25 * 8 / 16 =
        // 32.5.
        const float expected = 20.0f + 25.0f * static_cast<float>(n) / 16.0f;
        EXPECT_NEAR(notice->gaugeValue(), expected, 1e-3f) << "frame " << n;
        // The update that brings the gauge to 45 also leaves the step, so frame 16 already reports
        // the hold.
        EXPECT_EQ(notice->step(), n < 16 ? FMProgressNotice::kFill : FMProgressNotice::kHold)
            << "frame " << n;
    }
    EXPECT_FLOAT_EQ(notice->gaugeValue(), 45.0f);

    // The hold: sixteen frames (2 s), the last one starting the slide out.
    for (int n = 1; n <= 16; ++n) {
        frame();
        EXPECT_EQ(notice->step(), n < 16 ? FMProgressNotice::kHold : FMProgressNotice::kSlideOut)
            << "hold frame " << n;
    }
    // As with the slide in, the step was switched a frame earlier and the animation starts only
    // now; two more frames then play its 0.25 s.
    frame();
    EXPECT_TRUE(slide->isPlaying());
    EXPECT_TRUE(slide->reverse) << "the slide out is the slide in backwards";
    EXPECT_EQ(runUntil(FMProgressNotice::kIdle), 2);
    // The baseline moved to 45 when the notice slid in, so the rise is now 0 and idling on must
    // not start it again.
    for (int n = 0; n < 10; ++n) frame();
    EXPECT_EQ(notice->step(), FMProgressNotice::kIdle) << "the baseline is now 45";
    EXPECT_FLOAT_EQ(notice->gaugeValue(), 45.0f);
    // Comparing the whole list also proves that no step was traced twice or out of order; the
    // slide in carries the old and the new percentage.
    EXPECT_EQ(g_noticeTrace,
              (std::vector<std::string>{"field notice slide in 20 45", "field notice fill",
                                        "field notice hold", "field notice slide out",
                                        "field notice idle"}));
}

TEST_F(FMProgressNoticeTest, WaitsForThePlainStateAndOnceStartedRunsToTheEnd) {
    // The talk covers the plain state before the goal rises, so the 25 points are there from the
    // first frame and only the state on top holds the notice back.
    states->push(new TypedState(FMStateCore::kTypeTalk));
    setGoalRecord("Goal", 5, 20, 45);
    for (int n = 0; n < 20; ++n) frame();
    EXPECT_EQ(notice->step(), FMProgressNotice::kIdle) << "a talk is on top";
    // Waiting must not use up the rise: with the baseline still at 20, the notice starts in the
    // first frame after the talk is popped.
    EXPECT_EQ(getGoalNotice().from, 20);
    states->popTop();
    frame();
    EXPECT_EQ(notice->step(), FMProgressNotice::kSlideIn) << "back to free walking";
    runUntil(FMProgressNotice::kFill);
    // A menu opened in the middle of the fill must change nothing: fill and hold keep their 16
    // frames each, since the state on top matters only for starting.
    states->push(new TypedState(FMStateCore::kTypeMenuMain));
    EXPECT_EQ(runUntil(FMProgressNotice::kHold), 16);
    EXPECT_EQ(runUntil(FMProgressNotice::kSlideOut), 16);
    runUntil(FMProgressNotice::kIdle);
    EXPECT_FLOAT_EQ(notice->gaugeValue(), 45.0f);
}

TEST_F(FMProgressNoticeTest, AGoalChangeMovesTheBaselineSilentlyAndNoGoalStaysIdle) {
    setGoalRecord("Old", 5, 10, 11);
    frame();
    // Measured against the old baseline of 10 this would be a rise of 60 points. The goal id
    // changed from 5 to 6, though, so 70 becomes the new baseline and nothing is shown.
    setCurrentGoal("New", 6, 70);
    for (int n = 0; n < 10; ++n) frame();
    EXPECT_EQ(notice->step(), FMProgressNotice::kIdle);
    EXPECT_EQ(getGoalNotice().from, 70) << "the new goal's percentage is the baseline";
    // The same goal id with 73 against 70: three points, so the notice starts as usual.
    setCurrentGoal("New", 6, 73);
    frame();
    EXPECT_EQ(notice->step(), FMProgressNotice::kSlideIn);
    runUntil(FMProgressNotice::kIdle);

    // Both ids stand for no goal, so even a rise from 0 to 90 leaves the notice idle.
    for (std::int32_t id : {-1, 1023}) {
        setGoalRecord("None", id, 0, 90);
        for (int n = 0; n < 10; ++n) frame();
        EXPECT_EQ(notice->step(), FMProgressNotice::kIdle) << id;
    }
}

TEST_F(FMProgressNoticeTest, WithoutAStackOrItsNodesItStaysSafe) {
    // The notice made in SetUp keeps running without a stack, and a missing stack counts as not
    // being in the plain state.
    FMStateCore::destroy();
    setGoalRecord("Goal", 5, 20, 45);
    for (int n = 0; n < 10; ++n) frame();
    EXPECT_EQ(notice->step(), FMProgressNotice::kIdle) << "no field state stack";
    states = FMStateCore::create();
    states->push(new TypedState(FMStateCore::kTypeNormal));

    // A second notice on the same goal record but without a node, hence without name, bar or
    // slide. Only this one is updated from here on.
    FMProgressNotice bare(&db, nullptr);
    // 60 frames are 7.5 s, enough for the 2 s fill, the 2 s hold and the few frames spent changing
    // steps.
    for (int n = 0; n < 60; ++n) bare.update(kNoticeFrame);
    EXPECT_FLOAT_EQ(bare.gaugeValue(), 45.0f) << "the gauge keeps its numbers without a bar";
    EXPECT_EQ(bare.step(), FMProgressNotice::kIdle) << "no slide to wait for";
}

}  // namespace
}  // namespace fm_progress_notice_test
