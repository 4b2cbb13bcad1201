// The screen pointer: binding its layout, choosing the frame's feed node, the glide and its
// snap, the retarget delay, one draw per frame, and what is left without a pointer. Also every
// "uil_" layout, "uis_" and "uia_" file and the curve file of sample-data/ loads.
#include "ui/pointer/ui_screen_pointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/curve/curve_file.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/files/files_test_support.h"
#include "testing/known_answer.h"
#include "ui/anim/ui_anim_library.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/node/ui_enums.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/ui_text_slider.h"

namespace vantor {
namespace ptr_test {

constexpr char kPtrTestLayout[] =
    "<root><node name=\"group\"><sprite name=\"screen_pointer\" scale=\"16,16,1\"/></node>"
    "</root>";

// Engine files with ROOT: at a temporary folder, a recording device, the shader state manager,
// the 2D pool, and a pointer.
class ScreenPointerTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        pointer = std::make_unique<UIScreenPointer>();
        feeds.init();
    }
    void releaseServices() override {
        feeds.reset();
        pointer.reset();
        UILayoutTest::releaseServices();
    }

    // The pointer's own layout with the given text, loaded and bound.
    void loadPointer(const std::string& text = kPtrTestLayout) {
        writeLayout("screen_pointer/uil_screen_pointer.xml", text);
        ASSERT_TRUE(pointer->load(false));
        ASSERT_TRUE(pointer->hasPointer());
    }
    UINode* pointerNode() const { return pointer->pointerNode(); }

    // A feed node under a root of its own database, transforms current.
    struct FeedTree {
        std::unique_ptr<UIDataBase> db;
        void init() {
            db = std::make_unique<UIDataBase>();
            db->clear(true);
        }
        void reset() { db.reset(); }
        UIFeed* add(const Vector4& at) {
            UINode* node = createUINodeByKind(db.get(), UI_KIND_FEED);
            node->attachTo(db->getRoot(), true);
            node->position = at;
            refresh();
            return node->asFeed();
        }
        void refresh() {
            db->getRoot()->updateWorldTransform(true);
            db->getRoot()->updateWorldColor();
        }
    };

    // One frame: the feed (if any) is drawn, then the late update.
    void frame(UIFeed* feed, float dt) {
        pointer->beginFrame();
        pointer->pointAt(feed);
        pointer->update(dt);
    }
    // The pointer heads for feed from now on (the change outlasts the delay); then it is put
    // back at the origin.
    void lockOn(UIFeed* feed) {
        frame(feed, 0.06f);
        pointerNode()->position = Vector4{0, 0, 0, 0};
    }
    std::size_t deviceLogSize() const { return device->getD3DDevice()->callLog().size(); }

    std::unique_ptr<UIScreenPointer> pointer;
    FeedTree feeds;
};

// ---- Binding -----------------------------------------------------------------------------------

TEST_F(ScreenPointerTest, LoadBindsTheNamedNodeUnlessDisabled) {
    writeLayout("screen_pointer/uil_screen_pointer.xml", kPtrTestLayout);
    EXPECT_TRUE(pointer->load(true));
    EXPECT_FALSE(pointer->hasPointer());
    EXPECT_TRUE(pointer->load(false));
    ASSERT_TRUE(pointer->hasPointer());
    EXPECT_EQ(pointerNode()->name(), "screen_pointer");
    EXPECT_EQ(pointerNode()->getKind(), UI_KIND_SPRITE);
    EXPECT_TRUE(pointer->isVisible());
    pointer->hide();
    EXPECT_FALSE(pointerNode()->isVisible());
    EXPECT_FALSE(pointer->isVisible());
    pointer->hide();
    EXPECT_FALSE(pointer->isVisible());
    pointer->setVisible(true);
    EXPECT_TRUE(pointer->isVisible());
}

// A missing layout or node leaves no pointer, and then nothing does anything.
TEST_F(ScreenPointerTest, MissingLayoutOrNodeLeavesNoPointerAndNoCrash) {
    struct Case {
        const char* what;
        const char* text;  // null: no file
        bool loads;
    };
    const Case cases[] = {
        {"no file", nullptr, false},
        {"malformed", "<root><sprite", false},
        {"no such node", "<root><sprite name=\"other\"/></root>", true},
    };
    UIFeed* feed = feeds.add(Vector4{3, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "Saves/ui/screen_pointer/uil_screen_pointer.xml");
        if (c.text) writeLayout("screen_pointer/uil_screen_pointer.xml", c.text);
        EXPECT_EQ(pointer->load(false), c.loads);
        EXPECT_FALSE(pointer->hasPointer());
        const std::size_t before = deviceLogSize();
        frame(feed, 0.1f);
        pointer->drawOnce();
        EXPECT_EQ(deviceLogSize(), before);
        pointer->setVisible(true);
        EXPECT_FALSE(pointer->isVisible());
        const Vector4 p = pointer->getPosition();
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
    }
}

// ---- Movement ----------------------------------------------------------------------------------

// From the origin toward a target at (distance, 0, 0): where the pointer is after one update.
TEST_F(ScreenPointerTest, StepIsTenTimesDistancePerSecondBetweenFiveAndTheDistance) {
    loadPointer();
    struct Case {
        float distance;
        float dt;
        float expected;
    };
    const Case cases[] = {
        {3.0f, 1.0f / 60, 3.0f},           // within 5: snaps
        {5.0f, 1.0f / 60, 5.0f},           // exactly 5: snaps
        {1000.0f, 1.0f / 60, 166.66667f},  // 1000 x 10 / 60
        {20.0f, 1.0f / 60, 5.0f},          // 3.33 raised to the least step
        {6.0f, 1.0f, 6.0f},                // 60 cut to the distance
    };
    UIFeed* feed = feeds.add(Vector4{0, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        feed->position = Vector4{c.distance, 0, 0, 0};
        feeds.refresh();
        lockOn(feed);
        frame(feed, c.dt);
        EXPECT_NEAR(pointerNode()->position.x, c.expected, 1e-3f);
        EXPECT_EQ(pointerNode()->position.y, 0.0f);
    }
    // Along a diagonal the step is shared out by direction.
    feed->position = Vector4{600, 0, 800, 0};
    feeds.refresh();
    lockOn(feed);
    frame(feed, 1.0f / 60);
    EXPECT_NEAR(pointerNode()->position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(pointerNode()->position.z, 133.33333f, 1e-3f);
}

TEST_F(ScreenPointerTest, OnlyDrawnVisibleFeedsWithAVisibleWorldColourCount) {
    loadPointer();
    UIFeed* target = feeds.add(Vector4{3, 0, 0, 0});
    UINode* parent = createUINodeByKind(feeds.db.get(), UI_KIND_NODE);
    parent->attachTo(feeds.db->getRoot(), true);
    UIFeed* other = UIFeed::create(feeds.db.get());
    other->attachTo(parent, true);
    other->position = Vector4{4, 0, 0, 0};
    struct Case {
        const char* what;
        float x;  // where the pointer ends
        void (*change)(UINode* pointer, UINode* parent, UIFeed* other);
    };
    const Case cases[] = {
        {"plain", 4, [](UINode*, UINode*, UIFeed*) {}},
        {"feed hidden", 3, [](UINode*, UINode*, UIFeed* o) { o->setVisible(false); }},
        {"feed alpha 0", 3, [](UINode*, UINode*, UIFeed* o) { o->color.a = 0; }},
        {"parent alpha 0", 3, [](UINode*, UINode* p, UIFeed*) { p->color.a = 0; }},
        // A hidden pointer takes no reports at all: no target, so the origin.
        {"pointer hidden", 0, [](UINode* n, UINode*, UIFeed*) { n->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pointerNode()->setVisible(true);
        parent->color.a = 255;
        other->color.a = 255;
        other->setVisible(true);
        c.change(pointerNode(), parent, other);
        feeds.refresh();
        lockOn(target);
        pointer->beginFrame();
        pointer->pointAt(target);
        pointer->pointAt(other);
        pointer->pointAt(nullptr);
        pointer->update(0.06f);
        EXPECT_EQ(pointerNode()->position.x, c.x);
    }
}

// Through a real render of a layout with two feed nodes: the one drawn last is the target.
TEST_F(ScreenPointerTest, OfTwoFeedsDrawnTheLastWins) {
    loadPointer();
    struct Case {
        const char* layout;
        float x, y;
    };
    const Case cases[] = {
        {"<root><feed name=\"a\" pos=\"100,0,0\"/><feed name=\"b\" pos=\"300,50,0\"/></root>", 300,
         50},
        {"<root><feed name=\"b\" pos=\"300,50,0\"/><feed name=\"a\" pos=\"100,0,0\"/></root>", 100,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        writeLayout("uil_two_feeds.xml", c.layout);
        UIDataBase db;
        ASSERT_TRUE(db.load("Saves/ui/uil_two_feeds.xml"));
        for (float dt : {0.06f, 1.0f}) {  // the change outlasts the delay; then it lands
            pointer->beginFrame();
            db.render(false);
            pointer->update(dt);
        }
        EXPECT_NEAR(pointerNode()->position.x, c.x, 1e-3f);
        EXPECT_NEAR(pointerNode()->position.y, c.y, 1e-3f);
    }
}

TEST_F(ScreenPointerTest, WithoutFeedsTheOldTargetHoldsForTheDelayThenTheOrigin) {
    loadPointer();
    UIFeed* feed = feeds.add(Vector4{3, 0, 0, 0});
    lockOn(feed);
    frame(feed, 0.0f);
    EXPECT_EQ(pointerNode()->position.x, 3.0f);
    frame(nullptr, 0.02f);
    frame(nullptr, 0.02f);
    EXPECT_EQ(pointerNode()->position.x, 3.0f);  // 0.04 s: still the feed
    frame(nullptr, 0.02f);
    EXPECT_EQ(pointerNode()->position.x, 0.0f);  // 0.06 s: the origin
    // A new target also waits out the delay.
    frame(feed, 0.04f);
    EXPECT_EQ(pointerNode()->position.x, 0.0f);
    frame(feed, 0.02f);
    EXPECT_EQ(pointerNode()->position.x, 3.0f);
}

TEST_F(ScreenPointerTest, ANonNumberPositionResetsToTheOrigin) {
    loadPointer();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    UIFeed* feed = feeds.add(Vector4{100, 0, 0, 0});
    struct Case {
        const char* what;
        Vector4 target;
        Vector4 start;
    };
    const Case cases[] = {
        {"target NaN", Vector4{nan, 20, 0, 0}, Vector4{50, 40, 7, 0}},
        {"pointer NaN", Vector4{100, 0, 0, 0}, Vector4{50, nan, 7, 0}},
        {"target infinite", Vector4{inf, 0, 0, 0}, Vector4{50, 40, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feed->position = c.target;
        feeds.refresh();
        lockOn(feed);
        pointerNode()->position = c.start;
        frame(feed, 1.0f / 60);
        const Vector4 p = pointerNode()->position;
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
}

// Three screens ask in one frame; the layout is drawn at the first only, again next frame.
TEST_F(ScreenPointerTest, DrawOnceDrawsOncePerFrame) {
    loadPointer();
    UIFeed* feed = feeds.add(Vector4{3, 2, 0, 0});
    lockOn(feed);
    frame(feed, 0.0f);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        pointer->beginFrame();
        std::vector<std::size_t> grew;
        for (int screen = 0; screen < 3; ++screen) {
            const std::size_t before = deviceLogSize();
            pointer->drawOnce();
            grew.push_back(deviceLogSize() - before);
        }
        EXPECT_GT(grew[0], 0u);
        EXPECT_EQ(grew[1], 0u);
        EXPECT_EQ(grew[2], 0u);
    }
    // The draw brought the world transform up to date.
    const Vector4 p = pointer->getPosition();
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.y, 2.0f);
}

// ---- The sample data ---------------------------------------------------------------------------

TEST_F(ScreenPointerTest, EverySampleLayoutStyleAnimationAndCurveFileLoads) {
    namespace fs = std::filesystem;
    const fs::path source = z64test::sourceRoot() / "sample-data";
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source / "Saves")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        const std::string relative = fs::relative(entry.path(), source).generic_string();
        fs::create_directories((folder / relative).parent_path());
        fs::copy_file(entry.path(), folder / relative, fs::copy_options::overwrite_existing);
        files.push_back(relative);
    }
    std::size_t layouts = 0, styles = 0, anims = 0;
    UIStyleLibrary styleLibrary;
    UIAnimLibrary animLibrary;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string name = fs::path(file).filename().string();
        if (name.rfind("uil_", 0) == 0) {
            UIDataBase db;
            EXPECT_TRUE(db.load(file.c_str()));
            EXPECT_NE(db.getRoot(), nullptr);
            ++layouts;
        } else if (name.rfind("uis_", 0) == 0) {
            EXPECT_TRUE(styleLibrary.loadFile(file.c_str()));
            ++styles;
        } else if (name.rfind("uia_", 0) == 0) {
            EXPECT_TRUE(animLibrary.loadFile(file.c_str()));
            ++anims;
        }
    }
    EXPECT_GE(layouts, 1u);
    EXPECT_GE(styles, 3u);
    EXPECT_GE(anims, 1u);
    EXPECT_NE(styleLibrary.findImage("default_image"), nullptr);
    ASSERT_TRUE(loadCurveFile("Saves/curve/curve_data.xml", 72));
    EXPECT_EQ(getCurveFileEntryCount(), 72u);
    releaseCurveFile();
    // The pointer's own layout binds its node.
    EXPECT_TRUE(pointer->load(false));
    EXPECT_TRUE(pointer->hasPointer());
}

}  // namespace ptr_test
}  // namespace vantor
