// The balloon frame window: layouts by window kind, event and letterbox, no reload of the same
// layout, the panel by kind, alignment and the title-safe clamp, the name plate, the icons, the
// open and close animation, and layouts that lack the optional nodes.
#include "widgets/balloon/balloon_frame_window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testing/known_answer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"
#include "widgets/balloon/balloon_test_support.h"
#include "widgets/balloon/buc_frame.h"
#include "widgets/widget_event_services.h"

namespace {

using balloon_test::FrameLayoutOptions;

// Whether an event runs, and speaker names "Speaker<id>" for 0..95.
class BfwScriptedServices : public WidgetEventServices {
public:
    bool isEventRunning() override { return eventRunning; }
    // The returned pointer refers to the member string, so the next call for an id in range
    // overwrites it. An id outside 0..95 answers null and leaves the string as it was: id 96 gives
    // null, id 95 gives "Speaker95".
    const char* speakerNameOf(std::int32_t id) override {
        ++nameQueries;
        if (id < 0 || id > 95) return nullptr;
        name = "Speaker" + std::to_string(id);
        return name.c_str();
    }
    bool eventRunning = false;
    int nameQueries = 0;
    std::string name;
};

// With the defaults of -1 a test gets a window that is placed exactly as given and carries no
// speaker name, so a case names just the setting it is about. Fields not set here keep the
// defaults of the settings type.
BalloonWindowSettings bfwSettings(std::int32_t kind, std::int32_t anchorMode = -1,
                                  std::int32_t speakerNameId = -1) {
    BalloonWindowSettings s;
    s.windowKind = kind;
    s.anchorMode = anchorMode;
    s.speakerNameId = speakerNameId;
    return s;
}

Vector4 bfwVec(float x, float y) { return Vector4{x, y, 0.0f, 0.0f}; }

class BalloonFrameWindowTest : public balloon_test::BalloonLayoutTest {
protected:
    void SetUp() override {
        BalloonLayoutTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the window would still be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        window = std::make_unique<BalloonFrameWindow>(nullptr);
    }
    // The widgets go first and the base part last, so neither widget outlives what the base class
    // releases. Keep this order when adding another widget to the fixture.
    void releaseServices() override {
        window.reset();
        letterbox.reset();
        BalloonLayoutTest::releaseServices();
    }

    // A letterbox opened at once (shown from now on).
    void openLetterbox() {
        writeLetterboxLayout();
        // The constructor comes after the layout has been written, so the file is already there
        // when the widget looks for it. A letterbox from an earlier call is replaced.
        letterbox = std::make_unique<BucFrameGp>();
        // An opening of length zero followed by one short update brings the letterbox to its shown
        // state, so tests need not step through the animation.
        letterbox->playEnter(0.0f);
        letterbox->update(0.1f);
        // This assertion returns from the helper, not from the calling test; the caller goes on
        // after a failure here.
        ASSERT_TRUE(letterbox->isShown());
    }

    // Looks the node up anew on each call, because a set-up that loads another layout replaces the
    // whole tree. Null stands for both a missing root and a missing node, so tests assert on it
    // before use where the node matters.
    vantor::UINode* node(const char* name) {
        vantor::UINode* root = window->layout().getRoot();
        return root != nullptr ? root->findNode(name) : nullptr;
    }
    // Null when the node is absent and also when a node of that name is not an image.
    vantor::UIImage* panel() {
        vantor::UINode* n = node("panel");
        return n != nullptr ? n->asImage() : nullptr;
    }

    BfwScriptedServices services;
    // Takes the address of the member above, so it has to be declared after it. Members are
    // destroyed in reverse order, which ends this scope while the scripted services still exist.
    ScopedWidgetEventServices scopedServices{&services};
    std::unique_ptr<BucFrameGp> letterbox;
    std::unique_ptr<BalloonFrameWindow> window;
};

TEST_F(BalloonFrameWindowTest, LayoutFollowsTheKindTheEventAndTheLetterbox) {
    writeFrameLayouts();
    enum State { kOutside, kEvent, kLetterboxInEvent };
    struct Case {
        State state;
        std::int32_t kind;
        const char* path;
    };
    // The rows are grouped by state on purpose: the letterbox is opened at the first row that
    // needs it and is never closed again, so rows without a letterbox have to come before it.
    const Case cases[] = {
        {kOutside, 0, BalloonFrameWindow::kNpcTalk},
        {kOutside, 1, BalloonFrameWindow::kCallOut},
        {kOutside, 2, BalloonFrameWindow::kBox20x03},
        {kOutside, 3, BalloonFrameWindow::kBox20x03},
        {kOutside, 4, BalloonFrameWindow::kBox20x03},
        {kEvent, 0, BalloonFrameWindow::kNpcTalk},
        {kEvent, 1, BalloonFrameWindow::kCallOut},
        {kEvent, 2, BalloonFrameWindow::kBox25x02},
        {kEvent, 3, BalloonFrameWindow::kBox25x02},
        {kEvent, 4, BalloonFrameWindow::kBox25x02},
        {kLetterboxInEvent, 0, BalloonFrameWindow::kCinemaWithName},
        {kLetterboxInEvent, 1, BalloonFrameWindow::kCallOut},
        {kLetterboxInEvent, 2, BalloonFrameWindow::kCinemaWithName},
        {kLetterboxInEvent, 3, BalloonFrameWindow::kCinema},
        {kLetterboxInEvent, 4, BalloonFrameWindow::kCinemaWithName},
    };
    for (const Case& c : cases) {
        // The letterbox rows also count as inside an event; just the first group runs without one.
        services.eventRunning = c.state != kOutside;
        if (c.state == kLetterboxInEvent && !letterbox) openLetterbox();
        // A new window per row means that the path comes from this set-up and cannot be left over
        // from the row before.
        BalloonFrameWindow w(nullptr);
        w.setup(bfwSettings(c.kind), bfwVec(300, 300), bfwVec(100, 20));
        SCOPED_TRACE(testing::Message() << "state " << c.state << " kind " << c.kind);
        EXPECT_EQ(w.layoutPath(), c.path);
        EXPECT_EQ(w.layout().fileName(), c.path);
        ASSERT_NE(w.layout().getRoot(), nullptr);
        // Kinds 0 and 1 derive their panel from the text size, here 100 x 20, so their panel says
        // nothing about which file was loaded.
        if (c.kind >= 2) {
            // The boxes keep their layout's own panel, which tells the layouts apart.
            for (const balloon_test::FrameLayoutSize& s : balloon_test::frameLayoutSizes()) {
                // The path is turned into a string so that the characters are compared and not the
                // two pointers.
                if (std::string(s.path) != c.path) continue;
                EXPECT_EQ(w.getPanelSize().x, s.width);
                EXPECT_EQ(w.getPanelSize().y, s.height);
            }
        }
    }
}

// No event runs here, since the flag starts false and is not set. With the letterbox open, kind 3
// would take the cinema layout during an event, but outside one it stays with the 20x03 box and
// kind 0 with the talk bubble.
TEST_F(BalloonFrameWindowTest, TheLetterboxAloneLeavesTheLayoutsOutsideEvents) {
    writeFrameLayouts();
    openLetterbox();
    window->setup(bfwSettings(3), bfwVec(0, 0), bfwVec(0, 0));
    EXPECT_EQ(window->layoutPath(), BalloonFrameWindow::kBox20x03);
    window->setup(bfwSettings(0), bfwVec(0, 0), bfwVec(0, 0));
    EXPECT_EQ(window->layoutPath(), BalloonFrameWindow::kNpcTalk);
}

TEST_F(BalloonFrameWindowTest, TheSameLayoutIsNotReloaded) {
    writeFrameLayouts();
    window->setup(bfwSettings(2), bfwVec(0, 0), bfwVec(0, 0));
    vantor::UINode* root = window->layout().getRoot();
    ASSERT_NE(root, nullptr);
    root->setUserValue(4242);  // a reload would bring a fresh root
    // The position differs from the first set-up while the kind stays the same, so a new position
    // alone must not cause a reload.
    window->setup(bfwSettings(2), bfwVec(10, 10), bfwVec(0, 0));
    ASSERT_NE(window->layout().getRoot(), nullptr);
    EXPECT_EQ(window->layout().getRoot()->getUserValue(), 4242);
    // Kind 4 shares the layout of kind 2.
    window->setup(bfwSettings(4), bfwVec(10, 10), bfwVec(0, 0));
    EXPECT_EQ(window->layout().getRoot()->getUserValue(), 4242);

    window->setup(bfwSettings(0), bfwVec(10, 10), bfwVec(0, 0));
    ASSERT_NE(window->layout().getRoot(), nullptr);
    // Kind 0 uses another file. The marker is gone because the tree was loaded afresh, and a fresh
    // root starts with a user value of 0.
    EXPECT_EQ(window->layout().getRoot()->getUserValue(), 0);
    EXPECT_EQ(window->layout().fileName(), BalloonFrameWindow::kNpcTalk);
}

TEST_F(BalloonFrameWindowTest, PanelByKind) {
    writeFrameLayouts();
    struct Case {
        std::int32_t kind;
        float textW, textH;
        float panelW, panelH;
    };
    // For kind 0 the panel is the text width plus 25 but at least 350, and the text height but at
    // least 85. A 300 x 90 text gives 325, raised to 350, and keeps 90. Kind 1 adds the same 25
    // without a lower bound, so 100 x 20 gives 125 x 20. From kind 2 on the text size has no
    // effect.
    const Case cases[] = {
        {0, 100, 20, 350, 85},    // raised to the lower bound
        {0, 400, 100, 425, 100},  // text + 25 wide
        {0, 470, 123, 495, 123},  // what the balloon passes for a 400 x 100 text
        {0, 300, 90, 350, 90},    // one side bound, the other not
        {1, 100, 20, 125, 20},    // no lower bound
        {2, 100, 20, 800, 120},   // the layout's own
        {3, 100, 20, 800, 120},  {4, 600, 200, 800, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " text " << c.textW);
        // One window serves all rows, so a size left behind by the previous kind would show up
        // here. The 7 and 9 are markers that let the test follow the third and fourth components.
        window->setup(bfwSettings(c.kind), bfwVec(0, 0), Vector4{c.textW, c.textH, 7, 9});
        EXPECT_EQ(window->getPanelSize().x, c.panelW);
        EXPECT_EQ(window->getPanelSize().y, c.panelH);
        ASSERT_NE(panel(), nullptr);
        // The computed size must also reach the image node, not just the value the window reports.
        EXPECT_EQ(panel()->getWidth(), c.panelW);
        EXPECT_EQ(panel()->getHeight(), c.panelH);
        if (c.kind <= 1) {
            // The last two components come along.
            EXPECT_EQ(window->getPanelSize().z, 7.0f);
            EXPECT_EQ(window->getPanelSize().w, 9.0f);
        }
    }
}

TEST_F(BalloonFrameWindowTest, AKindOutsideZeroToFourKeepsLayoutAndPanel) {
    writeFrameLayouts();
    window->setup(bfwSettings(2), bfwVec(0, 0), bfwVec(0, 0));
    window->layout().getRoot()->setUserValue(7);
    // With an event running, kind 2 would now choose the 25x02 box. Turning it on shows that an
    // unknown kind does not choose a layout again, not even for the kind set before.
    services.eventRunning = true;
    for (std::int32_t kind : {5, 7, 9, -1}) {
        window->setup(bfwSettings(kind), bfwVec(50, 60), bfwVec(10, 10));
        EXPECT_EQ(window->layoutPath(), BalloonFrameWindow::kBox20x03) << kind;
        ASSERT_NE(window->layout().getRoot(), nullptr);
        EXPECT_EQ(window->layout().getRoot()->getUserValue(), 7) << kind;
        EXPECT_EQ(window->getPanelSize().x, 800.0f) << kind;
        // Placement does not depend on the kind: the window still moves to the new position
        // although layout and panel stay.
        EXPECT_EQ(window->layout().getRoot()->position.x, 50.0f) << kind;
    }

    // A window whose first kind is unknown has no layout and survives every call.
    BalloonFrameWindow fresh(nullptr);
    fresh.setup(bfwSettings(8), bfwVec(1, 2), bfwVec(3, 4));
    EXPECT_EQ(fresh.layout().getRoot(), nullptr);
    EXPECT_TRUE(fresh.layoutPath().empty());
    EXPECT_EQ(fresh.getPanelSize().x, 0.0f);
    // Even without a tree the window records the position it was given.
    EXPECT_EQ(fresh.position().x, 1.0f);
}

TEST(BalloonFrameAlignment, NineRegions) {
    struct Case {
        float x, y;
        std::int32_t code;
    };
    // The borders lie at x 256 and 1024 and at y 144 and 576, which are the outer fifths of a 1280
    // x 720 screen. A point exactly on a border belongs to the region to its right or below:
    // 256,144 gives 2, while 255.9,143.9 gives 5. The centre and the bottom-centre share code 2,
    // and points off the screen fall into the nearest outer region.
    const Case cases[] = {
        {100, 100, 5},  {640, 100, 6},        {1100, 100, 7}, {100, 360, 4},  {640, 360, 2},
        {1100, 360, 8}, {100, 600, 3},        {640, 600, 2},  {1100, 600, 9}, {255.9f, 143.9f, 5},
        {256, 144, 2},  {1023.9f, 575.9f, 2}, {1024, 576, 9}, {-50, -50, 5},  {5000, 5000, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(balloonAlignmentFor(c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST(BalloonFrameAlignment, ShiftByCodeThenTheTitleSafeArea) {
    struct Case {
        float x, y;
        std::int32_t code;
        float w, h;
        float outX, outY;
    };
    // The safe area runs from 32 to 1248 across and from 18 to 702 down. Code 2 turns 640,360 with
    // a 350 x 85 panel into 640 - 175 = 465 and 360 - 85 = 275. For 1270,710 with code 9 and a 10
    // x 10 panel the shift gives 1260,700, and the clamp then gives 1248 - 10 = 1238 and 702 - 10
    // = 692. A 1300 x 800 panel ends at 1248 - 1300 = -52 and 702 - 800 = -98.
    const Case cases[] = {
        {640, 360, 2, 350, 85, 465, 275},    // bottom-centre at the point
        {100, 100, 5, 350, 85, 100, 100},    // top-left corner at the point
        {640, 100, 6, 200, 50, 540, 100},    // top-centre
        {1100, 100, 7, 100, 50, 1000, 100},  // top-right
        {100, 360, 4, 100, 50, 100, 335},    // left-centre
        {1100, 360, 8, 100, 50, 1000, 335},  // right-centre
        {100, 600, 3, 100, 50, 100, 550},    // bottom-left
        {1100, 600, 9, 100, 50, 1000, 550},  // bottom-right
        {10, 5, 5, 100, 50, 32, 18},         // pushed in from the top left
        {1270, 710, 9, 10, 10, 1238, 692},   // ... and from the bottom right
        {0, 0, 5, 1300, 800, -52, -98},      // larger than the area: right and bottom bounds win
        {640, 360, 1, 100, 50, 640, 360},    // an unknown code shifts nothing
    };
    for (const Case& c : cases) {
        const Vector4 p = balloonAnchoredPosition(Vector4{c.x, c.y, 3, 4}, c.code, c.w, c.h);
        EXPECT_EQ(p.x, c.outX) << c.x << "," << c.y << " code " << c.code;
        EXPECT_EQ(p.y, c.outY) << c.x << "," << c.y << " code " << c.code;
        // The shift and the clamp work on x and y; the other two components pass through.
        EXPECT_EQ(p.z, 3.0f);
        EXPECT_EQ(p.w, 4.0f);
    }
}

TEST_F(BalloonFrameWindowTest, PlacementByAnchorMode) {
    writeFrameLayouts();
    // Aligned: the kind-0 panel of 350 x 85 hangs with its bottom-centre at the speaker.
    window->setup(bfwSettings(0, 1), bfwVec(640, 360), bfwVec(100, 20));
    // The speaker's point 640,360 lies in the middle region, hence code 2. The text of 100 x 20 is
    // raised to 350 x 85 first, and the shift uses that panel size, so the size has to be known
    // before the window is placed.
    EXPECT_EQ(window->settings().alignment, 2);
    EXPECT_EQ(window->position().x, 465.0f);
    EXPECT_EQ(window->position().y, 275.0f);
    EXPECT_EQ(window->layout().getRoot()->position.x, 465.0f);
    EXPECT_EQ(window->layout().getRoot()->position.y, 275.0f);

    // The same window and kind with a point in the top-left region: a new set-up chooses the
    // alignment again, here 5, and the corner sits at the point itself.
    window->setup(bfwSettings(0, 1), bfwVec(100, 100), bfwVec(100, 20));
    EXPECT_EQ(window->settings().alignment, 5);
    EXPECT_EQ(window->layout().getRoot()->position.x, 100.0f);
    EXPECT_EQ(window->layout().getRoot()->position.y, 100.0f);

    // The alignment chosen at set-up stays while the balloon moves the window.
    window->place(bfwVec(700, 650));
    // Chosen afresh, 700,650 would give code 2 and move the window up and to the left. Code 5 is
    // kept, so x stays 700.
    EXPECT_EQ(window->settings().alignment, 5);
    EXPECT_EQ(window->position().x, 700.0f);
    // With its top at 650 the 85 high panel would reach 735, past the safe bottom at 702, so the
    // clamp lifts it to 617.
    EXPECT_EQ(window->position().y, 702.0f - 85.0f);

    // Anchor mode -1: the position as given, outside the safe area too.
    window->setup(bfwSettings(2, -1), bfwVec(5, 700), bfwVec(0, 0));
    // The alignment of 5 from the earlier set-ups must not linger once the mode asks for none.
    EXPECT_EQ(window->settings().alignment, -1);
    EXPECT_EQ(window->layout().getRoot()->position.x, 5.0f);
    EXPECT_EQ(window->layout().getRoot()->position.y, 700.0f);
}

TEST_F(BalloonFrameWindowTest, WhileTheLetterboxShowsTheWindowStays) {
    writeFrameLayouts();
    window->setup(bfwSettings(1), bfwVec(100, 200), bfwVec(10, 10));
    ASSERT_EQ(window->layout().getRoot()->position.x, 100.0f);

    openLetterbox();
    // Neither a plain move nor a complete set-up may shift the window now. Both are tried with
    // different points, so a change through either path would show in the checks below.
    window->place(bfwVec(500, 500));
    window->setup(bfwSettings(1), bfwVec(600, 600), bfwVec(10, 10));
    EXPECT_EQ(window->position().x, 100.0f);
    EXPECT_EQ(window->position().y, 200.0f);
    EXPECT_EQ(window->layout().getRoot()->position.x, 100.0f);

    // Once the close animation starts the letterbox no longer counts as shown.
    letterbox->playLeave(0.2f);
    // The closing animation has not been stepped yet, so this move succeeds because playLeave
    // alone already ends the shown state.
    window->place(bfwVec(300, 310));
    EXPECT_EQ(window->layout().getRoot()->position.x, 300.0f);
    EXPECT_EQ(window->layout().getRoot()->position.y, 310.0f);

    letterbox->update(0.1f);  // closed
    EXPECT_FALSE(letterbox->isShown());

    // Open again, then gone: a letterbox that no longer exists holds nothing.
    letterbox->playEnter(0.0f);
    letterbox->update(0.1f);
    ASSERT_TRUE(letterbox->isShown());
    window->place(bfwVec(1, 2));
    // The move to 1,2 was ignored, and the window still has the 300 from the move before the
    // letterbox opened again.
    EXPECT_EQ(window->position().x, 300.0f);
    // The letterbox is destroyed while still shown, without a closing animation. The window must
    // not keep relying on it after that.
    letterbox.reset();
    window->place(bfwVec(1, 2));
    EXPECT_EQ(window->position().x, 1.0f);
}

TEST_F(BalloonFrameWindowTest, NamePlateByKindAndName) {
    writeFrameLayouts();
    struct Case {
        std::int32_t kind;
        std::int32_t nameId;
        bool plate;
        const char* text;  // null: not checked
    };
    // Kinds 0, 2 and 4 show the plate when the id has a name, and 95 is the last id that has one.
    // The ids -1, 96 and 1000 have none and hide it. Kind 3 hides it even for the valid id 5.
    const Case cases[] = {
        {0, 5, true, "Speaker5"}, {2, 95, true, "Speaker95"}, {4, 0, true, "Speaker0"},
        {0, -1, false, nullptr},  {0, 96, false, nullptr},    {2, 1000, false, nullptr},
        {3, 5, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " name " << c.nameId);
        // The window is reused, so rows that hide the plate follow rows that showed it. Kinds 2
        // and 3 share a layout here, which means that kind 3 has to hide the plate itself and
        // cannot count on a fresh tree.
        window->setup(bfwSettings(c.kind, -1, c.nameId), bfwVec(0, 0), bfwVec(0, 0));
        ASSERT_NE(node("name_base"), nullptr);
        EXPECT_EQ(node("name_base")->isVisible(), c.plate);
        if (c.text != nullptr) {
            EXPECT_TRUE(node("name_text")->isVisible());
            // The search starts at the plate, so the text has to sit below that node in the tree.
            const vantor::JText* text = vantor::UINode::findJText(node("name_base"), "name_text");
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), c.text);
        }
    }

    // The call-out leaves the plate as its layout has it.
    window->setup(bfwSettings(1, -1, 5), bfwVec(0, 0), bfwVec(0, 0));
    // The flag is set by hand to both values in turn. A valid name must not show the hidden plate,
    // and below a missing name must not hide the visible one. Set-up with the same kind keeps the
    // tree, so the flag survives it.
    node("name_base")->setVisible(false);
    window->setNamePlate();
    EXPECT_FALSE(node("name_base")->isVisible());
    node("name_base")->setVisible(true);
    window->setup(bfwSettings(1, -1, -1), bfwVec(0, 0), bfwVec(0, 0));
    EXPECT_TRUE(node("name_base")->isVisible());
}

TEST_F(BalloonFrameWindowTest, TextSpeakerNameAndIcons) {
    writeFrameLayouts();
    window->setup(bfwSettings(0), bfwVec(0, 0), bfwVec(0, 0));
    // The addresses are compared: callers write straight into the layout's own text object and not
    // into a copy.
    EXPECT_EQ(&window->getText(),
              vantor::UINode::findJText(window->layout().getRoot(), "msg_text"));
    ASSERT_NE(window->getSpeakerName(), nullptr);
    EXPECT_EQ(window->getSpeakerName(), node("speaker_name"));

    // Set-up hides the skip icon.
    EXPECT_FALSE(node("skip_icon")->isVisible());
    EXPECT_FALSE(window->isSkipIconShown());
    window->setSkipIcon(true);
    EXPECT_TRUE(node("skip_icon")->isVisible());
    EXPECT_TRUE(window->isSkipIconShown());
    // The layout is the same and is not reloaded, so the icon is hidden by the set-up itself and
    // not by a fresh tree.
    window->setup(bfwSettings(0), bfwVec(0, 0), bfwVec(0, 0));
    EXPECT_FALSE(node("skip_icon")->isVisible());
    EXPECT_FALSE(window->isSkipIconShown());

    window->setPromptIcon(false);
    EXPECT_FALSE(node("prompt_icon")->isVisible());
    window->setPromptIcon(true);
    EXPECT_TRUE(node("prompt_icon")->isVisible());
}

TEST_F(BalloonFrameWindowTest, OpenAndCloseAnimation) {
    writeFrameLayouts();
    window->setup(bfwSettings(2), bfwVec(0, 0), bfwVec(0, 0));
    // This pointer stays good for the whole test because no later set-up replaces the tree.
    vantor::UINode* frame = node("window");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(window->isAnimating());

    window->playEnter(5.0f);  // the duration is the layout's, whatever is asked
    EXPECT_TRUE(window->isAnimating());
    // The first frame is applied as soon as the animation starts, before any update, so the window
    // does not flash up fully opaque.
    EXPECT_EQ(frame->animColor.a, 0);
    window->update(0.1f);
    EXPECT_TRUE(window->isAnimating());
    EXPECT_GT(frame->animColor.a, 0);
    EXPECT_LT(frame->animColor.a, 255);
    // The two steps add up to 0.25 seconds, which completes the animation although 5 seconds were
    // asked for.
    window->update(0.15f);
    EXPECT_FALSE(window->isAnimating());
    EXPECT_EQ(frame->animColor.a, 255);
    window->draw();

    window->playLeave(0.25f);
    EXPECT_TRUE(window->isAnimating());
    EXPECT_EQ(frame->animColor.a, 255);  // backward from its end
    // Closing takes the same 0.1 and 0.15 second steps as opening and ends at alpha 0.
    window->update(0.1f);
    EXPECT_TRUE(window->isAnimating());
    window->update(0.15f);
    EXPECT_FALSE(window->isAnimating());
    EXPECT_EQ(frame->animColor.a, 0);

    // Finished at once: fully open before the next update.
    window->playEnter(0.0f);
    // A short step leaves the opening unfinished, so the jump to the end below has something to
    // do.
    window->update(0.05f);
    window->finishEnter();
    EXPECT_EQ(frame->animColor.a, 255);
    vantor::UIAnimCtrl* anim = node("anim_enter")->asAnimCtrl();
    ASSERT_NE(anim, nullptr);
    // The closing before this ran the animation backward. Opening again has to turn the direction
    // back, or the end of the animation would be the transparent frame.
    EXPECT_FALSE(anim->reverse);
    EXPECT_FLOAT_EQ(anim->time, anim->getLength());
    // A further step after the jump must neither move the animation on nor change the final
    // colour.
    window->update(0.02f);
    EXPECT_FALSE(window->isAnimating());
    EXPECT_EQ(frame->animColor.a, 255);
}

TEST_F(BalloonFrameWindowTest, MissingOptionalNodesAreSkipped) {
    FrameLayoutOptions bare;
    bare.speakerName = false;
    bare.namePlate = false;
    bare.promptIcon = false;
    bare.skipIcon = false;
    bare.panel = false;
    bare.enterAnim = false;
    bare.mouthAnims = false;
    writeFrameLayouts(bare);

    for (std::int32_t kind = 0; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        // Anchor mode 1 and the valid name id 3 make set-up go through alignment and the name
        // plate, so the missing nodes are actually asked for.
        window->setup(bfwSettings(kind, 1, 3), bfwVec(640, 360), bfwVec(100, 20));
        ASSERT_NE(window->layout().getRoot(), nullptr);
        window->setNamePlate();
        window->setPromptIcon(true);
        window->setSkipIcon(true);
        // The answer follows the node and not the request: after setSkipIcon(true) it is still
        // false because there is no icon to show.
        EXPECT_FALSE(window->isSkipIconShown());
        EXPECT_EQ(window->getSpeakerName(), nullptr);
        window->playEnter(0.0f);
        // Without an enter animation, opening and closing have nothing to run, so a caller that
        // waits for the animation to end goes on at once.
        EXPECT_FALSE(window->isAnimating());
        window->playLeave(0.25f);
        window->finishEnter();
        EXPECT_FALSE(window->isAnimating());
        window->update(0.1f);
        window->draw();
        // The message text is still there.
        EXPECT_NE(vantor::UINode::findJText(window->layout().getRoot(), "msg_text"), nullptr);
    }
    // Kind 0 sizes its panel without the image node.
    window->setup(bfwSettings(0), bfwVec(0, 0), bfwVec(100, 20));
    EXPECT_EQ(window->getPanelSize().x, 350.0f);
    EXPECT_EQ(window->getPanelSize().y, 85.0f);
}

TEST_F(BalloonFrameWindowTest, ALayoutWithoutTextOrFileAnswersAnEmptyText) {
    // No layout files at all.
    window->setup(bfwSettings(0), bfwVec(10, 20), bfwVec(100, 20));
    EXPECT_EQ(window->layout().getRoot(), nullptr);
    // The panel size of kind 0 comes from the text size alone, so it is worked out even when no
    // tree was loaded.
    EXPECT_EQ(window->getPanelSize().x, 350.0f);
    // Text written while no text node exists is lost: the next getText answers an empty text
    // again, so nothing written for one layout turns up later.
    window->getText().setText("left over");
    EXPECT_EQ(window->getText().text(), "");
    EXPECT_EQ(window->getSpeakerName(), nullptr);
    window->setSkipIcon(true);
    EXPECT_FALSE(window->isSkipIconShown());
    window->playEnter(0.0f);
    window->finishEnter();
    EXPECT_FALSE(window->isAnimating());
    window->update(0.1f);
    window->draw();

    // The file appears: the next set-up loads it.
    writeFrameLayouts();
    // Kind and path equal those of the failed set-up. The reload is skipped just when a tree is
    // there, so a file that was missing before gets another chance.
    window->setup(bfwSettings(0), bfwVec(10, 20), bfwVec(100, 20));
    EXPECT_NE(window->layout().getRoot(), nullptr);
}

// The sample data's frames and letterbox: every node the widgets use is there and every
// animation binds.
TEST_F(BalloonFrameWindowTest, SampleLayoutsHaveTheirNodes) {
    for (const char* file : {"uia_common.xml", "uis_common.xml", "etc/uis_etc_dialog.xml",
                             "buc_frame/uil_buc_frame.xml"}) {
        const std::string relative = std::string("Saves/ui/") + file;
        const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer("sample-data/" + relative);
        // Stops at the first sample that cannot be read, because the checks below would otherwise
        // report missing nodes and not the missing file.
        ASSERT_FALSE(bytes.empty()) << relative;
        writeHost(relative, bytes);
    }
    for (const balloon_test::FrameLayoutSize& s : balloon_test::frameLayoutSizes()) {
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer(std::string("sample-data/") + s.path);
        ASSERT_FALSE(bytes.empty()) << s.path;
        writeHost(s.path, bytes);
    }
    // Returns 0 for a missing node and for one that is no animation, so a single comparison with 0
    // covers presence, type and a usable length.
    auto animLength = [](vantor::UINode* root, const char* name) {
        vantor::UINode* n = root->findNode(name);
        vantor::UIAnimCtrl* anim = n != nullptr ? n->asAnimCtrl() : nullptr;
        return anim != nullptr ? anim->getLength() : 0.0f;
    };
    for (const balloon_test::FrameLayoutSize& s : balloon_test::frameLayoutSizes()) {
        SCOPED_TRACE(s.path);
        const std::string path = s.path;
        const bool callOut = path == BalloonFrameWindow::kCallOut;
        const bool box =
            path == BalloonFrameWindow::kBox20x03 || path == BalloonFrameWindow::kBox25x02;
        const bool cinema =
            path == BalloonFrameWindow::kCinema || path == BalloonFrameWindow::kCinemaWithName;
        // The file is loaded directly and not through the window, so the nodes are seen as the
        // layout defines them, before any set-up changes them.
        vantor::UIDataBase db;
        ASSERT_TRUE(db.load(s.path));
        vantor::UINode* root = db.getRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_NE(vantor::UINode::findJText(root, "msg_text"), nullptr);
        EXPECT_GT(animLength(root, "anim_enter"), 0.0f);
        vantor::UINode* panelNode = root->findNode("panel");
        // The two cinema layouts are the ones without a panel image; the others have to provide
        // it.
        EXPECT_EQ(panelNode != nullptr && panelNode->asImage() != nullptr, !cinema);
        EXPECT_EQ(root->findNode("prompt_icon") != nullptr, !callOut);
        // The talk bubble, both boxes and the cinema layout with a name carry the speaker nodes.
        // The call-out and the plain cinema layout must lack them, and the checks below fail in
        // either direction.
        const bool named = !callOut && path != BalloonFrameWindow::kCinema;
        EXPECT_EQ(root->findNode("name_base") != nullptr, named);
        EXPECT_EQ(vantor::UINode::findText(root, "name_text") != nullptr, named);
        EXPECT_EQ(vantor::UINode::findText(root, "speaker_name") != nullptr, named);
        EXPECT_EQ(animLength(root, "eq_play") > 0.0f, named);
        EXPECT_EQ(animLength(root, "eq_stop") > 0.0f, named);
        EXPECT_EQ(root->findNode("skip_icon") != nullptr, named);
        if (box) {
            vantor::UIImage* image = panelNode->asImage();
            EXPECT_GT(image->getWidth(), 500.0f);
            EXPECT_GT(image->getHeight(), 80.0f);
        }
    }

    // The talk bubble sized and hung at the speaker, the letterbox opened and closed.
    window->setup(bfwSettings(0, 1, 3), bfwVec(640, 360), bfwVec(400, 100));
    EXPECT_EQ(panel()->getWidth(), 425.0f);
    // The panel is 400 + 25 = 425 wide, and half of it, 212.5, lies to the left of the speaker's
    // point.
    EXPECT_EQ(window->position().x, 640.0f - 212.5f);
    window->playEnter(0.0f);
    // Thirty steps make half a second in total, by which time the sample's opening has to be over.
    for (int i = 0; i < 30; ++i) window->update(1.0f / 60.0f);
    EXPECT_FALSE(window->isAnimating());
    window->draw();

    BucFrameGp box;
    // Both animations are available straight after construction, before anything is played.
    ASSERT_NE(box.enterAnim(), nullptr);
    ASSERT_NE(box.leaveAnim(), nullptr);
    box.playEnter(0.5f);
    EXPECT_TRUE(box.isShown());
    // Sixty steps give one second, twice the half second asked for, so the end is reached with
    // room for rounding.
    for (int i = 0; i < 60; ++i) box.update(1.0f / 60.0f);
    EXPECT_FALSE(box.isAnimating());
    EXPECT_TRUE(box.isShown());
    box.playLeave(0.5f);
    for (int i = 0; i < 60; ++i) box.update(1.0f / 60.0f);
    EXPECT_FALSE(box.isAnimating());
    // Being shown and being animated are separate: after opening the animation is over and the
    // letterbox is shown, after closing neither holds.
    EXPECT_FALSE(box.isShown());
    box.draw();
}

}  // namespace
