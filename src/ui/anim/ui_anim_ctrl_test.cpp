// The animation controller: reading, the clock with delay, speed and reverse, start and end
// visibility, skipping, exclusive play, template clones, binding lengths, image targets and the
// play walk.
#include "ui/anim/ui_anim_ctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system/files/files_test_support.h"
#include "ui/anim/ui_anim_library.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/model/ui_model.h"
#include "ui/render/ui_traversers.h"

namespace vantor {
namespace anim_ctrl_test {

// "move": x 0 -> 100 over 1 s; "shifted": x 50 -> 150 over 1 s; "fade": alpha 255 -> 0 over
// 1 s; "img": the image attributes, one key each at 0.
const char* const kAnimCtrlTestAnims =
    "<root>"
    "<anim name=\"move\"><curve attr=\"pos\">"
    "<key time=\"0\" value=\"0,0,0\"/><key time=\"1\" value=\"100,0,0\"/></curve></anim>"
    "<anim name=\"shifted\"><curve attr=\"pos\">"
    "<key time=\"0\" value=\"50,0,0\"/><key time=\"1\" value=\"150,0,0\"/></curve></anim>"
    "<anim name=\"fade\"><curve attr=\"color\">"
    "<key time=\"0\" value=\"255,255,255,255\"/><key time=\"1\" value=\"255,255,255,0\"/>"
    "</curve></anim>"
    "<anim name=\"img\">"
    "<curve attr=\"image_no\" interpolate=\"constant\"><key time=\"0\" value=\"3\"/></curve>"
    "<curve attr=\"offset_uvwh\"><key time=\"0\" value=\"1,2,3,4\"/></curve>"
    "<curve attr=\"width\"><key time=\"0\" value=\"40\"/></curve>"
    "<curve attr=\"height\"><key time=\"0\" value=\"30\"/></curve>"
    "<curve attr=\"scale_width\"><key time=\"0\" value=\"0.5\"/></curve>"
    "<curve attr=\"scale_tex_height_rev\"><key time=\"0\" value=\"0.25\"/></curve>"
    "<curve attr=\"pos\"><key time=\"0\" value=\"7,8,9\"/></curve>"
    "</anim>"
    "</root>";

// Writes the shared animations to a file before each test. A test then loads a small layout whose
// controllers bind to those animations by name, and moves the clock by hand with update, so each
// expected value can be worked out from the two keys.
class UIAnimCtrlTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before files are written.
        if (HasFatalFailure()) return;
        writeHost("Saves/ui/uia_ctrl.xml", files_test::bytesOf(kAnimCtrlTestAnims));
    }

    // Loads a layout of the animations file's command followed by body.
    bool loadBody(UIDataBase& db, const std::string& body) {
        // The load command stands before the body because bindings look up their animation while
        // the controller is being read. With the order turned round, the animation pointers would
        // be null.
        writeLayout("uil_ctrl.xml",
                    "<root><command load_anim=\"Saves/ui/uia_ctrl.xml\"/>" + body + "</root>");
        return db.load(layoutPath("uil_ctrl.xml").c_str());
    }
    // The path starts at the root's children. Use it after a successful load, since the root is
    // dereferenced.
    static UINode* node(UIDataBase& db, const char* path) { return db.getRoot()->findNode(path); }
};

// The flags are written in mixed spellings on purpose: "TRUE", "FALSE" and "no" for booleans,
// which ignore case, against "False" for a visibility, which does not.
TEST_F(UIAnimCtrlTest, ReadsItsAttributesAndBindings) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(
        db,
        "<node name=\"g\"><node name=\"n\"/><model name=\"m\"/>"
        "<anim_ctrl name=\"ac\" loop=\"TRUE\" reverse=\"FALSE\" delay=\"0.25\" speed=\"2\" "
        "allow_input=\"no\" start_visible=\"keep\" end_visible=\"False\" viewer_key_assign=\"7\">"
        "<bind_node node=\"n\" anim=\"move\" delay=\"0.5\" speed=\"0.5\" reverse=\"yes\" "
        "start_visible=\"true\" end_visible=\"false\"/>"
        "<bind_node node=\"missing\" anim=\"nope\"/>"
        "<other node=\"n\"/>"
        "<bind_model model=\"m\" motion_no=\"3\" speed=\"2\"/>"
        "<bind_model model=\"n\"/>"
        "</anim_ctrl></node>"));
    UIAnimCtrl* ctrl = db.findAnimCtrl("g/ac");
    ASSERT_NE(ctrl, nullptr);
    EXPECT_TRUE(ctrl->loop);
    EXPECT_FALSE(ctrl->reverse);
    EXPECT_TRUE(ctrl->allowInput);  // anything but "false" is true
    EXPECT_FALSE(ctrl->exclusivePlay);
    EXPECT_FALSE(ctrl->isPlaying());
    EXPECT_EQ(ctrl->delay, 0.25f);
    EXPECT_EQ(ctrl->speed, 2.0f);
    EXPECT_EQ(ctrl->startVisible, UI_ANIM_VISIBILITY_KEEP);
    EXPECT_EQ(ctrl->endVisible, UI_ANIM_VISIBILITY_UNSET);  // the strings are exact
    EXPECT_EQ(ctrl->viewerKeyAssign, 7);
    EXPECT_EQ(ctrl->time, -0.25f);  // rewound after reading

    const auto& bindings = ctrl->getBindings();
    // Four of the five children: the unknown "other" element is skipped, while the binding with a
    // missing node and the one whose model is a plain node are both kept.
    ASSERT_EQ(bindings.size(), 4u);
    UIAnimBindNode* first = bindings[0]->asBindNode();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->target, node(db, "g/n"));
    EXPECT_EQ(first->anim, db.animLibrary()->find("move"));
    EXPECT_NE(first->anim, nullptr);
    EXPECT_EQ(first->delay, 0.5f);
    EXPECT_EQ(first->speed, 0.5f);
    EXPECT_TRUE(first->reverse);
    EXPECT_EQ(first->startVisible, UI_ANIM_VISIBILITY_SHOW);
    EXPECT_EQ(first->endVisible, UI_ANIM_VISIBILITY_HIDE);
    // Neither the node nor the animation exists. Without an animation the length is 0 whatever the
    // speed, so this binding cannot lengthen the run.
    UIAnimBindNode* unresolved = bindings[1]->asBindNode();
    ASSERT_NE(unresolved, nullptr);
    EXPECT_EQ(unresolved->target, nullptr);
    EXPECT_EQ(unresolved->anim, nullptr);
    EXPECT_EQ(unresolved->getLength(), 0.0f);
    UIAnimBindModel* model = bindings[2]->asBindModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->asBindNode(), nullptr);
    EXPECT_EQ(model->model, node(db, "g/m")->asModel());
    EXPECT_NE(model->model, nullptr);
    EXPECT_EQ(model->motionNo, 3);
    EXPECT_EQ(model->speed, 2.0f);
    UIAnimBindModel* notModel = bindings[3]->asBindModel();
    ASSERT_NE(notModel, nullptr);
    EXPECT_EQ(notModel->model, nullptr);  // a plain node is no model
    EXPECT_EQ(notModel->getTarget(), nullptr);
}

// The clock starts at -0.5, and until it reaches 0 the animation is evaluated before its first
// key, which holds x at 50. "shifted" is used because its first value differs from the untouched
// offset of 0.
TEST_F(UIAnimCtrlTest, DelayAfterRewindHoldsTheFirstKeyThenAnimatesAndEnds) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<node name=\"n\"/><anim_ctrl name=\"ac\" delay=\"0.5\">"
                         "<bind_node node=\"n\" anim=\"shifted\"/></anim_ctrl>"));
    UIAnimCtrl* ctrl = db.findAnimCtrl("ac");
    ASSERT_NE(ctrl, nullptr);
    UINode* n = node(db, "n");
    // The length covers the bindings alone; the controller's delay of 0.5 comes on top, before
    // time 0.
    EXPECT_EQ(ctrl->getLength(), 1.0f);
    // The second pass shows that a finished run leaves nothing behind that would change the next
    // one.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // No key gives -1, so finding 50 after play proves that play itself applied the time.
        n->positionOffset.x = -1.0f;
        ctrl->rewind();
        ctrl->play(true);
        EXPECT_EQ(n->positionOffset.x, 50.0f);
        for (float expected : {50.0f, 50.0f}) {  // the delay: -0.25, then 0
            ctrl->update(0.25f);
            EXPECT_EQ(n->positionOffset.x, expected);
        }
        // Time 0.5, halfway from 50 to 150.
        ctrl->update(0.5f);
        EXPECT_EQ(n->positionOffset.x, 100.0f);
        EXPECT_TRUE(ctrl->isPlaying());
        // Time 0.5 + 0.75 = 1.25 lies past the length of 1.
        ctrl->update(0.75f);  // past the end: the end value, and back to the start
        EXPECT_EQ(n->positionOffset.x, 150.0f);
        EXPECT_FALSE(ctrl->isPlaying());
        EXPECT_EQ(ctrl->loopCount, 1);
        EXPECT_EQ(ctrl->time, -0.5f);
        ctrl->update(0.25f);  // idle: nothing moves
        EXPECT_EQ(ctrl->time, -0.5f);
    }
}

// In reverse the delay comes last: x falls from 100 to 0 while the time goes from 1 to 0, then
// stays at 0 until the time reaches -0.5.
TEST_F(UIAnimCtrlTest, ReverseRunsFromTheLengthDownToMinusDelay) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<node name=\"n\"/><anim_ctrl name=\"ac\" reverse=\"true\" "
                         "delay=\"0.5\" speed=\"2\"><bind_node node=\"n\" anim=\"move\"/>"
                         "</anim_ctrl>"));
    UIAnimCtrl* ctrl = db.findAnimCtrl("ac");
    ASSERT_NE(ctrl, nullptr);
    UINode* n = node(db, "n");
    // Reading has rewound the controller, and a reversed one starts at its length.
    EXPECT_EQ(ctrl->time, 1.0f);
    ctrl->play(true);
    EXPECT_EQ(n->positionOffset.x, 100.0f);
    ctrl->update(0.25f);  // speed 2: time 0.5
    EXPECT_EQ(n->positionOffset.x, 50.0f);
    ctrl->update(0.25f);  // time 0: not yet at -delay
    EXPECT_EQ(n->positionOffset.x, 0.0f);
    EXPECT_TRUE(ctrl->isPlaying());
    ctrl->update(0.25f);  // time -0.5: the end
    EXPECT_FALSE(ctrl->isPlaying());
    EXPECT_EQ(n->positionOffset.x, 0.0f);
    // Back at the length, ready to run again.
    EXPECT_EQ(ctrl->time, 1.0f);
}

// The reverse flag of the binding is separate from the controller's: the clock still goes forward,
// but the animation is read from its end.
TEST_F(UIAnimCtrlTest, BindingReverseCountsFromTheAnimationEnd) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<node name=\"n\"/><anim_ctrl name=\"ac\">"
                         "<bind_node node=\"n\" anim=\"move\" reverse=\"true\" delay=\"0.5\" "
                         "speed=\"2\"/></anim_ctrl>"));
    UIAnimCtrl* ctrl = db.findAnimCtrl("ac");
    ASSERT_NE(ctrl, nullptr);
    UINode* n = node(db, "n");
    // A controller time and the x it should give.
    struct Case {
        float time;
        float x;
    };
    // s = length - (t - delay) * speed
    for (const Case& c : {Case{0.5f, 100.0f}, Case{0.75f, 50.0f}, Case{1.0f, 0.0f},
                          Case{0.0f, 100.0f}, Case{2.0f, 0.0f}}) {
        // At time 0.75, s is 1 - 0.25 * 2 = 0.5 and x is 50. Time 0 gives s = 2, past the last
        // key, and time 2 gives s = -2, before the first; both hold the nearest key.
        SCOPED_TRACE(c.time);
        ctrl->time = c.time;
        // Needs no play: the values depend on the time alone.
        ctrl->applyCurrentTime();
        EXPECT_EQ(n->positionOffset.x, c.x);
    }
}

// Start and end actions over the controller's and the binding's reverse flags: 'S' shows,
// 'H' hides, 'K' keeps the target's visibility.
TEST_F(UIAnimCtrlTest, StartAndEndVisibilityFollowTheReverseFlags) {
    constexpr UIAnimVisibility U = UI_ANIM_VISIBILITY_UNSET;
    constexpr UIAnimVisibility K = UI_ANIM_VISIBILITY_KEEP;
    constexpr UIAnimVisibility T = UI_ANIM_VISIBILITY_SHOW;
    constexpr UIAnimVisibility F = UI_ANIM_VISIBILITY_HIDE;
    // The reverse flags, the two settings on each level, and the expected action at the start and
    // at the end.
    struct Case {
        bool ctrlReverse, bindReverse;
        UIAnimVisibility bindStart, bindEnd, ctrlStart, ctrlEnd;
        char atStart, atEnd;
    };
    const Case cases[] = {
        // Same direction: the binding's own ends, else the controller's.
        {false, false, T, F, U, U, 'S', 'H'},
        {false, false, U, U, F, T, 'H', 'S'},
        {false, false, K, U, F, U, 'K', 'K'},
        {true, true, F, T, T, F, 'H', 'S'},
        {true, true, U, U, U, U, 'K', 'K'},
        // Opposite directions: the other end, "true" and "false" swapped.
        {true, false, T, F, U, U, 'S', 'H'},
        {true, false, T, U, U, T, 'H', 'H'},
        {true, false, U, U, T, K, 'K', 'H'},
        {false, true, U, F, T, K, 'S', 'H'},
        {false, true, K, U, U, F, 'S', 'K'},
    };
    UIDataBase db;
    db.clear(true);
    UINode* target = UINode::create(&db);
    ASSERT_NE(target, nullptr);
    target->attachTo(db.getRoot(), true);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        UIAnimCtrl* ctrl = UIAnimCtrl::create(&db);
        ASSERT_NE(ctrl, nullptr);
        ctrl->attachTo(db.getRoot(), true);
        mgfx::IMemoryAllocator* heap = nullptr;
        UIAnimBindNode* binding = defaultHeapNew<UIAnimBindNode>(heap);
        ASSERT_NE(binding, nullptr);
        // The controller takes over the binding and hands it back to this heap when it is
        // destroyed, so the field must be set before addBinding.
        binding->heap = heap;
        binding->target = target;
        binding->reverse = c.bindReverse;
        binding->startVisible = c.bindStart;
        binding->endVisible = c.bindEnd;
        ctrl->addBinding(binding);
        ctrl->reverse = c.ctrlReverse;
        ctrl->startVisible = c.ctrlStart;
        ctrl->endVisible = c.ctrlEnd;
        // Both starting states are needed: with one alone, "keep" could not be told from an action
        // that happens to set the same state.
        for (bool before : {true, false}) {
            target->setVisible(before);
            ctrl->play(false);
            const bool afterStart = target->isVisible();
            // Puts the state back, so that the check below sees the end action and not what the
            // start action left.
            target->setVisible(before);
            ctrl->skipToEnd();  // length 0: ends at once
            EXPECT_FALSE(ctrl->isPlaying());
            const bool afterEnd = target->isVisible();
            // For 'K' the state from before is expected; otherwise visible for 'S' and hidden for
            // 'H'.
            auto expected = [before](char what) { return what == 'K' ? before : what == 'S'; };
            EXPECT_EQ(afterStart, expected(c.atStart)) << "start, visible before " << before;
            EXPECT_EQ(afterEnd, expected(c.atEnd)) << "end, visible before " << before;
        }
        // Removes this row's controller, and its binding with it; the target stays for the next
        // row.
        db.deleteNode(ctrl);
    }
}

// Here the settings come from the layout text and the end is reached by the clock, not by
// skipping. "FALSE" in capitals is not recognised, so that row leaves the node as it was.
TEST_F(UIAnimCtrlTest, EndVisibleOfTheLayoutAppliesWhenANonLoopingRunEnds) {
    struct Case {
        const char* attribute;
        bool visibleBefore;
        bool visibleAfter;
    };
    const Case cases[] = {
        {" end_visible=\"false\"", true, false},
        {" end_visible=\"keep\"", true, true},
        {" end_visible=\"keep\"", false, false},
        {"", true, true},
        {"", false, false},
        {" end_visible=\"true\"", false, true},
        {" end_visible=\"FALSE\"", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + (c.visibleBefore ? " visible" : " hidden"));
        UIDataBase db;
        ASSERT_TRUE(loadBody(db, std::string("<node name=\"n\"/><anim_ctrl name=\"ac\"") +
                                     c.attribute +
                                     "><bind_node node=\"n\" anim=\"move\"/></anim_ctrl>"));
        UIAnimCtrl* ctrl = db.findAnimCtrl("ac");
        ASSERT_NE(ctrl, nullptr);
        UINode* n = node(db, "n");
        ctrl->play(true);
        // Set after play, so that whatever play did to the node cannot affect the result.
        n->setVisible(c.visibleBefore);
        ctrl->update(0.5f);
        EXPECT_EQ(n->isVisible(), c.visibleBefore);  // not yet at the end
        // The second half second brings the time to exactly 1. Reaching the length is enough to
        // finish; it need not be passed.
        ctrl->update(0.5f);
        EXPECT_FALSE(ctrl->isPlaying());
        EXPECT_EQ(n->isVisible(), c.visibleAfter);
    }
}

// Two controllers with the same animation and delay, one looping, show how the same jump to the
// end stops one and restarts the other.
TEST_F(UIAnimCtrlTest, SkipToEndDoesNothingWhenIdleAndWrapsALoopingOne) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<node name=\"n\"/><node name=\"o\"/>"
                         "<anim_ctrl name=\"once\" delay=\"0.2\"><bind_node node=\"n\" "
                         "anim=\"move\"/></anim_ctrl>"
                         "<anim_ctrl name=\"loop\" loop=\"true\" delay=\"0.2\">"
                         "<bind_node node=\"o\" anim=\"move\"/></anim_ctrl>"));
    UIAnimCtrl* once = db.findAnimCtrl("once");
    UIAnimCtrl* looping = db.findAnimCtrl("loop");
    ASSERT_NE(once, nullptr);
    ASSERT_NE(looping, nullptr);
    UINode* n = node(db, "n");
    UINode* o = node(db, "o");

    // 0.3 is neither the start nor the end time, so a skip that wrongly acted on an idle
    // controller would show in the time.
    once->time = 0.3f;
    once->skipToEnd();
    EXPECT_EQ(once->time, 0.3f);
    EXPECT_EQ(n->positionOffset.x, 0.0f);
    EXPECT_EQ(once->loopCount, 0);

    once->play(true);
    // The time goes to 1, the end value 100 is applied, and then the clock returns to -0.2. The
    // node keeps 100, because nothing is applied after the wrap.
    once->skipToEnd();
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(n->positionOffset.x, 100.0f);
    EXPECT_EQ(once->time, -0.2f);

    looping->rewind();
    looping->play(true);
    looping->update(0.5f);
    looping->skipToEnd();
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_EQ(o->positionOffset.x, 100.0f);
    EXPECT_EQ(looping->time, -0.2f);
    EXPECT_EQ(looping->loopCount, 1);
    // From -0.2 this gives 0.25 and so x = 25. The check allows a small error because 0.2 and 0.45
    // have no exact float form.
    looping->update(0.45f);  // the overshoot of the wrap was dropped
    EXPECT_NEAR(o->positionOffset.x, 25.0f, 1e-3f);
}

// Controller b shares n with a and p with the looping one. "other" drives a different node, and
// "untargeted" has no node at all, as does b's third binding; two missing targets must not count
// as a shared one.
TEST_F(UIAnimCtrlTest, ExclusivePlayStopsControllersOnTheSameNodesAtTheirEndValuesFirst) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(
        db,
        "<node name=\"n\"/><node name=\"o\"/><node name=\"p\"/>"
        "<anim_ctrl name=\"a\" end_visible=\"false\"><bind_node node=\"n\" anim=\"fade\"/>"
        "</anim_ctrl>"
        "<anim_ctrl name=\"looping\" loop=\"true\"><bind_node node=\"p\" anim=\"fade\"/>"
        "</anim_ctrl>"
        "<anim_ctrl name=\"other\"><bind_node node=\"o\" anim=\"move\"/></anim_ctrl>"
        "<anim_ctrl name=\"untargeted\"><bind_node node=\"missing\" anim=\"move\"/></anim_ctrl>"
        "<anim_ctrl name=\"b\" exclusive_play=\"true\" start_visible=\"true\">"
        "<bind_node node=\"n\" anim=\"move\"/><bind_node node=\"p\" anim=\"move\"/>"
        "<bind_node node=\"gone\" anim=\"move\"/></anim_ctrl>"));
    UIAnimCtrl* a = db.findAnimCtrl("a");
    UIAnimCtrl* looping = db.findAnimCtrl("looping");
    UIAnimCtrl* other = db.findAnimCtrl("other");
    UIAnimCtrl* untargeted = db.findAnimCtrl("untargeted");
    UIAnimCtrl* b = db.findAnimCtrl("b");
    ASSERT_TRUE(a && looping && other && untargeted && b);
    // All four are moved off their start, so a controller that was taken to its end can be told
    // from one left alone at 0.25.
    for (UIAnimCtrl* c : {a, looping, other, untargeted}) {
        c->play(true);
        c->update(0.25f);
    }
    UINode* n = node(db, "n");
    UINode* p = node(db, "p");
    // Alpha a quarter of the way from 255 to 0 is 191.25, stored as 191.
    EXPECT_EQ(n->animColor.a, 191);

    // Order is what matters here: a is finished first, which hides n, and then b's start action
    // shows it again. If b's start came first, n would end up hidden.
    b->play(true);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(n->animColor.a, 0);  // a's end value
    EXPECT_EQ(a->loopCount, 1);
    EXPECT_TRUE(n->isVisible());        // a's end hid it, b's start shows it
    EXPECT_TRUE(looping->isPlaying());  // wrapped to its start
    EXPECT_EQ(looping->time, 0.0f);
    EXPECT_EQ(looping->loopCount, 1);
    // The end value was applied before the wrap, so p shows alpha 0 although its controller is
    // back at time 0.
    EXPECT_EQ(p->animColor.a, 0);
    EXPECT_TRUE(other->isPlaying());
    EXPECT_EQ(other->time, 0.25f);
    EXPECT_TRUE(untargeted->isPlaying());  // no target is no shared node
    EXPECT_EQ(untargeted->time, 0.25f);
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(n->positionOffset.x, 0.0f);

    // Without the flag nothing else stops.
    a->play(true);
    b->exclusivePlay = false;
    b->play(true);
    EXPECT_TRUE(a->isPlaying());
}

// The attributes in the layout differ from their defaults, so a setting that was not copied shows
// up as the default value.
TEST_F(UIAnimCtrlTest, TemplateCloneKeepsNodeBindingsOnly) {
    UIDataBase db;
    ASSERT_TRUE(
        loadBody(db,
                 "<node name=\"g\"><node name=\"n\"/><model name=\"m\"/>"
                 "<anim_ctrl name=\"ac\" loop=\"true\" delay=\"0.25\" speed=\"2\" reverse=\"true\" "
                 "allow_input=\"true\" start_visible=\"true\" end_visible=\"false\" "
                 "viewer_key_assign=\"4\" exclusive_play=\"true\" play=\"true\">"
                 "<bind_model model=\"m\" motion_no=\"1\"/>"
                 "<bind_node node=\"n\" anim=\"move\" delay=\"0.1\" speed=\"3\" reverse=\"true\" "
                 "start_visible=\"keep\" end_visible=\"true\"/>"
                 "</anim_ctrl></node>"));
    UIAnimCtrl* source = db.findAnimCtrl("g/ac");
    ASSERT_NE(source, nullptr);
    // Values that reading would not give: the time must reach the copy, the loop count must not.
    source->loopCount = 5;
    source->time = 0.125f;
    // The clone becomes a second child of the root with the same inner names, so a target looked
    // up in the wrong place would be the node of the source.
    UINode* clone = db.cloneTree(node(db, "g"), db.getRoot());
    ASSERT_NE(clone, nullptr);
    UIAnimCtrl* copy = clone->findNode("ac") ? clone->findNode("ac")->asAnimCtrl() : nullptr;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);

    // The source has two bindings; the model binding was left out, so the node binding moves up to
    // index 0.
    ASSERT_EQ(copy->getBindings().size(), 1u);
    UIAnimBindNode* binding = copy->getBindings()[0]->asBindNode();
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->target, clone->findNode("n"));
    EXPECT_NE(binding->target, node(db, "g/n"));
    // The animation is the same object in the library, not a copy.
    EXPECT_EQ(binding->anim, db.animLibrary()->find("move"));
    EXPECT_EQ(binding->delay, 0.1f);
    EXPECT_EQ(binding->speed, 3.0f);
    EXPECT_TRUE(binding->reverse);
    EXPECT_EQ(binding->startVisible, UI_ANIM_VISIBILITY_KEEP);
    EXPECT_EQ(binding->endVisible, UI_ANIM_VISIBILITY_SHOW);

    EXPECT_EQ(copy->time, 0.125f);
    EXPECT_TRUE(copy->loop);
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_TRUE(copy->reverse);
    EXPECT_TRUE(copy->allowInput);
    EXPECT_EQ(copy->delay, 0.25f);
    EXPECT_EQ(copy->speed, 2.0f);
    EXPECT_EQ(copy->startVisible, UI_ANIM_VISIBILITY_SHOW);
    EXPECT_EQ(copy->endVisible, UI_ANIM_VISIBILITY_HIDE);
    EXPECT_EQ(copy->viewerKeyAssign, 4);
    // The source has this flag set, but applyTemplate does not carry it over.
    EXPECT_FALSE(copy->exclusivePlay);
    EXPECT_EQ(copy->loopCount, 0);
    EXPECT_EQ(copy->name(), "ac");
}

// Works on bindings directly, with an animation of length 1 made by hand, so each expected length
// is |delay| + 1 / speed.
TEST_F(UIAnimCtrlTest, BindingLengthsFollowSpeedAndDelay) {
    // Declared before the database, so it is destroyed after it; the bindings made below point to
    // it.
    UIAnim anim;
    anim.length = 1.0f;
    UIDataBase db;
    db.clear(true);
    UIModel* model = UIModel::create(&db);
    ASSERT_NE(model, nullptr);
    model->attachTo(db.getRoot(), true);

    // The row with speed 0.0001 sits exactly on the limit and still gives 0. The one with speed -2
    // gives 1 / -2 = -0.5.
    struct NodeCase {
        bool withAnim;
        float speed, delay, length;
    };
    for (const NodeCase& c :
         {NodeCase{true, 2.0f, 0.0f, 0.5f}, NodeCase{true, 2.0f, 0.25f, 0.75f},
          NodeCase{true, 2.0f, -0.25f, 0.75f}, NodeCase{true, 0.0001f, 0.5f, 0.0f},
          NodeCase{true, -0.00005f, 0.5f, 0.0f}, NodeCase{true, -2.0f, 0.0f, -0.5f},
          NodeCase{false, 1.0f, 0.5f, 0.0f}}) {
        SCOPED_TRACE(c.speed);
        // A local binding with no heap set; it must not be given to a controller, which would try
        // to free it.
        UIAnimBindNode binding;
        binding.anim = c.withAnim ? &anim : nullptr;
        binding.speed = c.speed;
        binding.delay = c.delay;
        EXPECT_EQ(binding.getLength(), c.length);
    }

    // With an end frame of 0 the result is just the signed delay, so -0.25 stays -0.25. A negative
    // motion, a missing model or a tiny speed gives 0 and ignores the delay.
    struct ModelCase {
        bool withModel;
        std::int32_t motion;
        float speed, delay, length;
    };
    // Without a character the motion ends at 0; the delay is not made absolute.
    for (const ModelCase& c :
         {ModelCase{true, 0, 2.0f, -0.25f, -0.25f}, ModelCase{true, 2, 1.0f, 0.5f, 0.5f},
          ModelCase{true, -1, 1.0f, 0.5f, 0.0f}, ModelCase{false, 0, 1.0f, 0.5f, 0.0f},
          ModelCase{true, 0, 0.00001f, 0.5f, 0.0f}}) {
        SCOPED_TRACE(c.motion);
        UIAnimBindModel binding;
        binding.model = c.withModel ? model : nullptr;
        binding.motionNo = c.motion;
        binding.speed = c.speed;
        binding.delay = c.delay;
        EXPECT_EQ(binding.getLength(), c.length);
        EXPECT_EQ(binding.getTarget(), c.withModel ? model : nullptr);
        binding.apply(1.0f, false);  // nothing to drive without a character
    }

    UIAnimCtrl* ctrl = UIAnimCtrl::create(&db);
    ASSERT_NE(ctrl, nullptr);
    ctrl->attachTo(db.getRoot(), true);
    EXPECT_EQ(ctrl->getLength(), 0.0f);
    // The lengths are 0.5, 2 and 0.25. The largest stands in the middle, so taking the first or
    // the last would fail.
    for (float speed : {2.0f, 0.5f, 4.0f}) {
        mgfx::IMemoryAllocator* heap = nullptr;
        UIAnimBindNode* binding = defaultHeapNew<UIAnimBindNode>(heap);
        ASSERT_NE(binding, nullptr);
        binding->heap = heap;
        binding->anim = &anim;
        binding->speed = speed;
        ctrl->addBinding(binding);
    }
    EXPECT_EQ(ctrl->getLength(), 2.0f);
    db.clear(false);  // the controller and its bindings go before the animation
}

// play on a controller that is already running must not jump: it starts a new count of rounds but
// goes on from the same time.
TEST_F(UIAnimCtrlTest, PlayKeepsTheTimeAndResetsTheLoopCount) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<node name=\"n\"/><anim_ctrl name=\"ac\" loop=\"true\">"
                         "<bind_node node=\"n\" anim=\"move\"/></anim_ctrl>"));
    UIAnimCtrl* ctrl = db.findAnimCtrl("ac");
    ASSERT_NE(ctrl, nullptr);
    UINode* n = node(db, "n");
    ctrl->play(true);
    // Reaches the length exactly, so the loop wraps to 0 with one round counted; the next 0.25
    // then gives x = 25.
    ctrl->update(1.0f);
    EXPECT_EQ(ctrl->loopCount, 1);
    ctrl->update(0.25f);
    EXPECT_EQ(n->positionOffset.x, 25.0f);
    ctrl->play(true);
    EXPECT_EQ(ctrl->time, 0.25f);
    EXPECT_EQ(n->positionOffset.x, 25.0f);
    EXPECT_EQ(ctrl->loopCount, 0);
    // A marker that no key produces; it survives because play(false) leaves the values to the next
    // update.
    n->positionOffset.x = -1.0f;
    ctrl->play(false);  // no apply
    EXPECT_EQ(n->positionOffset.x, -1.0f);
}

// Reading with play="true" ends in play(false): the controller runs and its start actions are
// done, but the targets keep their values until the first update.
TEST_F(UIAnimCtrlTest, PlayInTheFileStartsAtReadingWithoutApplying) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<node name=\"n\"/><anim_ctrl name=\"ac\" play=\"true\" "
                         "start_visible=\"false\" delay=\"0.1\">"
                         "<bind_node node=\"n\" anim=\"shifted\"/></anim_ctrl>"));
    UIAnimCtrl* ctrl = db.findAnimCtrl("ac");
    ASSERT_NE(ctrl, nullptr);
    UINode* n = node(db, "n");
    EXPECT_TRUE(ctrl->isPlaying());
    EXPECT_EQ(ctrl->time, -0.1f);
    EXPECT_EQ(n->positionOffset.x, 0.0f);  // nothing applied yet
    EXPECT_FALSE(n->isVisible());          // the start action ran
    // The time goes from -0.1 to 0.025, so x is 50 + 0.025 * 100 = 52.5.
    db.animate(0.125f);                    // the layout's animation pass
    EXPECT_NEAR(ctrl->time, 0.025f, 1e-6f);
    EXPECT_NEAR(n->positionOffset.x, 52.5f, 1e-3f);
}

// One animation with both node and image curves is bound to an image and to a plain node, which
// shows that each takes what it can hold.
TEST_F(UIAnimCtrlTest, NodeBindingDrivesOffsetsColourAndImageAttributes) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<image name=\"i\"/><node name=\"n\" color=\"200,100,50,255\"/>"
                         "<anim_ctrl name=\"img\"><bind_node node=\"i\" anim=\"img\"/>"
                         "<bind_node node=\"n\" anim=\"img\"/></anim_ctrl>"
                         "<anim_ctrl name=\"fade\"><bind_node node=\"n\" anim=\"fade\"/>"
                         "</anim_ctrl>"));
    UIAnimCtrl* ctrl = db.findAnimCtrl("img");
    ASSERT_NE(ctrl, nullptr);
    UIImage* image = node(db, "i")->asImage();
    ASSERT_NE(image, nullptr);
    UINode* n = node(db, "n");
    // The curves have their key at 0, so applying the start time is enough; no update is needed.
    ctrl->play(true);
    const UIImageParams& p = image->getImageParams();
    EXPECT_EQ(p.imageNo, 3);
    EXPECT_EQ(p.offsetUvwh.x, 1.0f);
    EXPECT_EQ(p.offsetUvwh.y, 2.0f);
    EXPECT_EQ(p.offsetUvwh.z, 3.0f);
    EXPECT_EQ(p.offsetUvwh.w, 4.0f);
    EXPECT_EQ(p.width, 40.0f);
    EXPECT_EQ(p.height, 30.0f);
    EXPECT_EQ(p.scaleW, 0.5f);
    EXPECT_EQ(p.scaleH, 1.0f);  // no curve, no change
    EXPECT_EQ(p.scaleTexHRev, 0.25f);
    EXPECT_EQ(image->positionOffset.x, 7.0f);
    EXPECT_EQ(image->positionOffset.z, 9.0f);
    EXPECT_EQ(n->positionOffset.y, 8.0f);  // a plain node takes only the node attributes

    UIAnimCtrl* fade = db.findAnimCtrl("fade");
    ASSERT_NE(fade, nullptr);
    fade->play(true);
    // Alpha halfway from 255 to 0 is 127.5, stored as 128.
    fade->update(0.5f);
    EXPECT_EQ(n->animColor.r, 255);
    EXPECT_EQ(n->animColor.a, 128);
    EXPECT_EQ(n->color.r, 200);  // the node's own colour stays

    // The second binding is the one on the plain node; its offset was 7, 8, 9 before. The neutral
    // scale has 1 in x and 0 in w.
    ctrl->getBindings()[1]->resetTarget();
    EXPECT_EQ(n->positionOffset.x, 0.0f);
    EXPECT_EQ(n->positionOffset.y, 0.0f);
    EXPECT_EQ(n->scaleFactor.x, 1.0f);
    EXPECT_EQ(n->scaleFactor.w, 0.0f);
}

// The nodes are only reported as removed and stay in the tree, so the test can look at them
// afterwards and see that they are no longer driven.
TEST_F(UIAnimCtrlTest, ForgetNodesDropsOnlyPointersToRemovedNodes) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<node name=\"n\"/><model name=\"m\"/><node name=\"o\"/>"
                         "<anim_ctrl name=\"ac\" start_visible=\"false\">"
                         "<bind_node node=\"n\" anim=\"move\"/><bind_model model=\"m\"/>"
                         "<bind_node node=\"o\" anim=\"move\"/></anim_ctrl>"));
    UIAnimCtrl* ctrl = db.findAnimCtrl("ac");
    ASSERT_NE(ctrl, nullptr);
    UINode* o = node(db, "o");
    std::vector<UINode*> removed{node(db, "n"), node(db, "m")};
    // forgetNodes uses a binary search, and the addresses of the nodes come in no particular
    // order.
    std::sort(removed.begin(), removed.end());
    ctrl->forgetNodes(removed);
    const auto& bindings = ctrl->getBindings();
    // The list keeps its size and order; just the pointers inside are cleared.
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[0]->getTarget(), nullptr);
    EXPECT_EQ(bindings[1]->getTarget(), nullptr);
    EXPECT_EQ(bindings[2]->getTarget(), o);
    // Playing with two empty bindings must still work: the third node is hidden by the start
    // action and reaches x = 50 at half time.
    ctrl->play(true);
    ctrl->update(0.5f);
    EXPECT_EQ(o->positionOffset.x, 50.0f);
    EXPECT_FALSE(o->isVisible());
    EXPECT_TRUE(node(db, "n")->isVisible());  // no longer driven
    EXPECT_EQ(node(db, "n")->positionOffset.x, 0.0f);
}

// Three controllers share the name "on_ok", one of them outside the walked subtree, and a fourth
// differs in case alone. The bindings use "shifted", whose first value of 50 makes an applied
// start visible; "move" would start at 0, the same as an untouched node.
TEST_F(UIAnimCtrlTest, PlayWalkPlaysControllersOfExactlyTheNameInTheSubtree) {
    UIDataBase db;
    ASSERT_TRUE(
        loadBody(db,
                 "<node name=\"g\"><node name=\"a\"/><node name=\"c\"/>"
                 "<anim_ctrl name=\"on_ok\"><bind_node node=\"a\" anim=\"shifted\"/></anim_ctrl>"
                 "<node name=\"inner\"><node name=\"b\"/><anim_ctrl name=\"on_ok\">"
                 "<bind_node node=\"b\" anim=\"shifted\"/></anim_ctrl></node>"
                 "<anim_ctrl name=\"ON_OK\"><bind_node node=\"c\" anim=\"shifted\"/></anim_ctrl>"
                 "</node>"
                 "<node name=\"d\"/>"
                 "<anim_ctrl name=\"on_ok\"><bind_node node=\"d\" anim=\"shifted\"/></anim_ctrl>"));
    UINode* g = node(db, "g");
    ASSERT_NE(g, nullptr);
    UIAnimCtrl* outer = db.findAnimCtrl("g/on_ok");
    UIAnimCtrl* inner = db.findAnimCtrl("g/inner/on_ok");
    UIAnimCtrl* upper = db.findAnimCtrl("g/ON_OK");
    UINode* root = db.getRoot();
    // Taken by its position as the last child of the root, because its name is not unique in the
    // layout.
    UINode* last = root->getChildAt(root->getChildCount() - 1);
    UIAnimCtrl* outside = last != nullptr ? last->asAnimCtrl() : nullptr;
    ASSERT_TRUE(outer && inner && upper && outside);
    ASSERT_NE(outside, outer);
    UIPlayTraverser walk("on_ok");
    // The walk starts at g, so the controller beside g is out of its reach while the one nested in
    // "inner" is not.
    g->traverse(&walk);
    EXPECT_TRUE(outer->isPlaying());
    EXPECT_TRUE(inner->isPlaying());
    EXPECT_FALSE(upper->isPlaying());
    EXPECT_FALSE(outside->isPlaying());
    EXPECT_EQ(node(db, "g/a")->positionOffset.x, 50.0f);  // played with apply
    EXPECT_EQ(node(db, "g/inner/b")->positionOffset.x, 50.0f);
    EXPECT_EQ(node(db, "g/c")->positionOffset.x, 0.0f);
    EXPECT_EQ(node(db, "d")->positionOffset.x, 0.0f);
}

}  // namespace anim_ctrl_test
}  // namespace vantor
