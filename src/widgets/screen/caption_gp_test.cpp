// The caption bar: the parts it binds, the load pose of either class, the rolling change in both
// directions, setting a caption mid-change, the fades and the calendar HUD's caption flags.
#include "widgets/screen/caption_gp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "testing/known_answer.h"
#include "testing/ui_layout_writer.h"
#include "testing/v9t_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/style/ui_style_library.h"
#include "widgets/widget_event_services.h"

namespace caption_gp_test {
namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Builds a small caption layout with its own style and animation files, then runs the caption
// classes against it. The numbers are chosen so that results can be told apart: image sizes reveal
// which caption a node holds, and the offsets and alpha values reveal where the roll stands. The
// fixture writes the files before a test constructs a bar, because the constructors load at once
// unless told to defer. A recording service catches the calendar flag calls, and the last test
// repeats the main steps with the sample data.
z64test::UILayoutElement el(const char* tag, Attrs attributes,
                            std::vector<z64test::UILayoutElement> children = {}) {
    return {tag, std::move(attributes), std::move(children)};
}

constexpr const char* kCapStyleFile = "Saves/ui/z64_caption/uis_cap_test.xml";
constexpr const char* kCapAnimFile = "Saves/ui/z64_caption/uia_cap_test.xml";
// Six frames at 30 per second.
constexpr float kCapAnimSeconds = 0.2f;
// How far the change moves the captions.
constexpr float kCapRoll = 20.0f;
constexpr int kCapImages = 6;

// Image n of the style is (10 n + 10) x (n + 1) texels, so a resize shows which one a node holds.
float capImageWidth(int n) { return 10.0f * static_cast<float>(n) + 10.0f; }
float capImageHeight(int n) { return static_cast<float>(n) + 1.0f; }

std::string capStyleXml() {
    std::vector<z64test::UILayoutElement> images;
    for (int n = 0; n < kCapImages; ++n) {
        // Position and size within the texture: image 3 becomes "0,3,40,4".
        const std::string rect = "0," + std::to_string(n) + "," +
                                 std::to_string(static_cast<int>(capImageWidth(n))) + "," +
                                 std::to_string(static_cast<int>(capImageHeight(n)));
        images.push_back(el("image", {{"texture", "ui/cap_test.v9t"}, {"uvwh", rect}}));
    }
    return z64test::uiLayoutXml(
        el("root", {}, {el("image_list", {{"name", "cap_titles"}}, std::move(images))}));
}

// "cap_out" moves its node from 0 to -20 and fades it out; "cap_in" from +20 to 0, fading in;
// "cap_fade" fades in.
std::string capAnimXml() {
    // Small builders that keep the animation tree below readable. The curves are linear, so half
    // the time gives half the movement.
    auto key = [](const char* frame, const char* value) {
        return el("key", {{"frame", frame}, {"value", value}});
    };
    auto curve = [](const char* attr, std::vector<z64test::UILayoutElement> keys) {
        return el("curve", {{"attr", attr}, {"interpolate", "linear"}}, std::move(keys));
    };
    return z64test::uiLayoutXml(
        el("root", {},
           {el("anim", {{"name", "cap_out"}},
               {curve("pos", {key("0", "0,0,0"), key("6", "0,-20,0")}),
                curve("color", {key("0", "255,255,255,255"), key("6", "255,255,255,0")})}),
            el("anim", {{"name", "cap_in"}},
               {curve("pos", {key("0", "0,20,0"), key("6", "0,0,0")}),
                curve("color", {key("0", "255,255,255,0"), key("6", "255,255,255,255")})}),
            el("anim", {{"name", "cap_fade"}},
               {curve("color", {key("0", "255,255,255,0"), key("6", "255,255,255,255")})})}));
}

// "top" holding both captions (image 1 on "caption1" and 2 on "caption2" at sizes of the
// layout's own), then the two controllers.
std::string capLayoutXml() {
    // 77 x 7 matches none of the style's images, whose widths run from 10 to 60. A node that still
    // has this size was never resized.
    auto caption = [](const char* name, const char* imageNo) {
        return el("image", {{"name", name},
                            {"style", "cap_titles"},
                            {"image_no", imageNo},
                            {"pos", "0,0,0"},
                            {"size_wh", "77,7"}});
    };
    // The fade is bound to "top" and the change to the two captions, so either can run without
    // touching the other's nodes.
    return z64test::uiLayoutXml(
        el("root", {},
           {el("command", {{"load_style", kCapStyleFile}, {"load_anim", kCapAnimFile}}),
            el("node", {{"name", "top"}, {"pos", "40,24,0"}},
               {caption("caption1", "1"), caption("caption2", "2")}),
            el("anim_ctrl", {{"name", "fade_in"}},
               {el("bind_node", {{"node", "top"}, {"anim", "cap_fade"}})}),
            el("anim_ctrl", {{"name", "caption_change"}},
               {el("bind_node", {{"node", "caption1"}, {"anim", "cap_out"}}),
                el("bind_node", {{"node", "caption2"}, {"anim", "cap_in"}})})}));
}

// Records the calendar flag calls.
class CapServices : public WidgetEventServices {
public:
    // Keeps the history, not just the last value, so that a missing, doubled or misplaced call
    // shows up.
    void setCalendarCaptionFlags(bool set) override { calls.push_back(set); }
    std::vector<bool> calls;
};

// Puts the style, animation and layout files in place for a test. A test may overwrite the layout
// afterwards, as long as it does so before constructing its bar.
class CaptionGpTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        // Registered before any bar loads the layout, whose style refers to the texture written
        // below.
        mgfx::registerTextureLoader();
        writeHost("Data/Win32/ui/cap_test.v9t", z64test::v9tSingleTexture(7, 4));
        writeText(kCapStyleFile, capStyleXml());
        writeText(kCapAnimFile, capAnimXml());
        writeText(CaptionGp::kLayoutPath, capLayoutXml());
    }
    void releaseServices() override {
        // The base releases its services first, while the texture loader is still in place; then
        // the loader is removed.
        UILayoutTest::releaseServices();
        vantor::setTextureLoader(nullptr);
    }
    void writeText(const std::string& path, const std::string& text) {
        writeHost(path, vantor::files_test::bytesOf(text));
    }

    // Runs the layout's animations for the seconds in small steps.
    static void run(CaptionGp& bar, float seconds) {
        // At this step the 0.2 second change takes twelve updates, moving a caption by 20 / 12 =
        // 1.7 units in each.
        const float step = 1.0f / 60.0f;
        for (float t = 0.0f; t < seconds; t += step) bar.update(step);
    }
    static void expectShows(const vantor::UIImage* node, int imageNo) {
        ASSERT_NE(node, nullptr);
        // The number alone wouldn't prove the resize, so the size is checked too: image 3 must be
        // 40 x 4.
        EXPECT_EQ(node->getImageNo(), imageNo);
        EXPECT_FLOAT_EQ(node->getImageParams().width, capImageWidth(imageNo));
        EXPECT_FLOAT_EQ(node->getImageParams().height, capImageHeight(imageNo));
    }
    // The roll's pose: 0 start (caption1 in place, caption2 below and clear), 1 end.
    static void expectPose(const CaptionGp& bar, float at) {
        // At 0 the offsets are 0 and 20, at 1 they are -20 and 0. The alpha checks know just these
        // two ends, so a pose in between can't be passed.
        EXPECT_FLOAT_EQ(bar.caption1()->positionOffset.y, -kCapRoll * at);
        EXPECT_FLOAT_EQ(bar.caption2()->positionOffset.y, kCapRoll * (1.0f - at));
        EXPECT_EQ(bar.caption1()->animColor.a, at == 0.0f ? 255 : 0);
        EXPECT_EQ(bar.caption2()->animColor.a, at == 0.0f ? 0 : 255);
    }

    // Declared before the scoped registration, which holds its address and is therefore destroyed
    // first.
    CapServices services;
    ScopedWidgetEventServices scopedServices{&services};
};

// Compares the two classes on the same layout, then covers the caption of -1 and the deferred
// load.
TEST_F(CaptionGpTest, LoadBindsThePartsAndOnlyCaptionGpAppliesTheChangesStartPose) {
    CaptionGp gp(3);
    ASSERT_NE(gp.topNode(), nullptr);
    ASSERT_NE(gp.fadeAnim(), nullptr);
    ASSERT_NE(gp.changeAnim(), nullptr);
    EXPECT_EQ(gp.topNode()->name(), "top");
    EXPECT_EQ(gp.caption(), 3);
    expectShows(gp.caption1(), 3);
    EXPECT_EQ(gp.caption2()->getImageNo(), 2);
    // Loading sets caption1 alone; caption2 keeps the image and size from the layout.
    EXPECT_FLOAT_EQ(gp.caption2()->getImageParams().width, 77.0f);
    // caption2 is already offset by 20 and clear although nothing plays: the load applied the pose
    // without starting the animation.
    expectPose(gp, 0.0f);
    EXPECT_FALSE(gp.changeAnim()->isPlaying());

    CaptionWheel wheel(3);
    expectShows(wheel.caption1(), 3);
    // As loaded: no offsets, nothing faded.
    EXPECT_FLOAT_EQ(wheel.caption2()->positionOffset.y, 0.0f);
    EXPECT_EQ(wheel.caption2()->animColor.a, 255);
    EXPECT_EQ(wheel.caption1()->animColor.a, 255);
    EXPECT_FALSE(wheel.isChanging());
    EXPECT_FALSE(wheel.isFadePlaying());
    // Loading must not touch the calendar flags; they belong to the fades.
    EXPECT_TRUE(services.calls.empty());

    // -1 leaves the nodes as the layout has them.
    CaptionWheel none(CaptionGp::kNoCaption);
    ASSERT_NE(none.caption1(), nullptr);
    EXPECT_EQ(none.caption1()->getImageNo(), 1);
    EXPECT_FLOAT_EQ(none.caption1()->getImageParams().width, 77.0f);
    EXPECT_EQ(none.caption(), CaptionGp::kNoCaption);

    // Deferred: nothing until the load.
    CaptionGp later(4, true);
    EXPECT_EQ(later.layout().getRoot(), nullptr);
    EXPECT_EQ(later.caption1(), nullptr);
    // The caption is stored even when the load is deferred, while the nodes are still missing.
    EXPECT_EQ(later.caption(), 4);
    later.load(4);
    expectShows(later.caption1(), 4);
    expectPose(later, 0.0f);
}

// Runs one change in each direction from a fresh bar and checks its start, middle and end.
TEST_F(CaptionGpTest, ChangeRollsTheOldCaptionOutAndTheNewOneInEitherWay) {
    struct Case {
        const char* what;
        int from, to;
        bool reverse;
        int onCaption1, onCaption2;
        float startPose, endPose;
    };
    const Case cases[] = {
        {"forwards", 3, 5, false, 3, 5, 0.0f, 1.0f},
        {"backwards", 5, 2, true, 2, 5, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptionWheel wheel(c.from);
        wheel.changeCaption(c.to, c.reverse);
        EXPECT_EQ(wheel.caption(), c.to);
        expectShows(wheel.caption1(), c.onCaption1);
        expectShows(wheel.caption2(), c.onCaption2);
        vantor::UIAnimCtrl* change = wheel.changeAnim();
        EXPECT_TRUE(wheel.isChanging());
        EXPECT_EQ(change->reverse, c.reverse);
        // A reversed change starts at the end of its run, 0.2 seconds, and counts down to 0.
        EXPECT_FLOAT_EQ(change->time, c.reverse ? kCapAnimSeconds : 0.0f);
        expectPose(wheel, c.startPose);

        // Halfway the old caption is half out and the new one half in.
        run(wheel, kCapAnimSeconds / 2.0f);
        EXPECT_TRUE(wheel.isChanging());
        // Either direction passes through the same middle, -10 and +10. The tolerance of 1 is less
        // than a single step's 1.7 units.
        EXPECT_NEAR(wheel.caption1()->positionOffset.y, -kCapRoll / 2.0f, 1.0f);
        EXPECT_NEAR(wheel.caption2()->positionOffset.y, kCapRoll / 2.0f, 1.0f);

        // Another full length on top of the half already run goes past the end. The animation has
        // to stop by itself and hold the last pose.
        run(wheel, kCapAnimSeconds);
        EXPECT_FALSE(wheel.isChanging());
        expectPose(wheel, c.endPose);
        // The new caption is the one left in place.
        const vantor::UIImage* shown = c.reverse ? wheel.caption1() : wheel.caption2();
        EXPECT_EQ(shown->getImageNo(), c.to);
        EXPECT_FLOAT_EQ(shown->positionOffset.y, 0.0f);
    }
}

// Interrupts a change halfway, in both directions, with a caption that was part of neither end of
// it.
TEST_F(CaptionGpTest, SetCaptionDuringAChangeStopsAtTheStartPose) {
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "backwards" : "forwards");
        CaptionWheel wheel(1);
        wheel.changeCaption(5, reverse);
        run(wheel, kCapAnimSeconds / 2.0f);
        ASSERT_TRUE(wheel.isChanging());

        wheel.setCaption(4);
        EXPECT_FALSE(wheel.isChanging());
        // Matters for the reversed case: with the flag still set, rewinding would have gone to 0.2
        // seconds and shown caption2.
        EXPECT_FALSE(wheel.changeAnim()->reverse);
        EXPECT_FLOAT_EQ(wheel.changeAnim()->time, 0.0f);
        EXPECT_EQ(wheel.caption(), 4);
        expectShows(wheel.caption1(), 4);
        expectPose(wheel, 0.0f);
        // It stays there.
        run(wheel, kCapAnimSeconds);
        // Updates after setCaption must leave the pose alone, since the animation was stopped and
        // not just rewound.
        expectPose(wheel, 0.0f);

        // A later change starts from the caption set.
        wheel.changeCaption(2, false);
        expectShows(wheel.caption1(), 4);
        expectShows(wheel.caption2(), 2);
    }
}

TEST_F(CaptionGpTest, FadesPlayBothWaysAndSwitchTheCalendarFlags) {
    CaptionWheel wheel(1);
    vantor::UINode* top = wheel.topNode();
    ASSERT_NE(top, nullptr);

    wheel.fadeOut();
    EXPECT_EQ(services.calls, std::vector<bool>{true});
    EXPECT_TRUE(wheel.isFadePlaying());
    EXPECT_TRUE(wheel.fadeAnim()->reverse);
    // Read before any update: starting a fade applies its first pose at once, so the bar doesn't
    // show a stale alpha for a frame.
    EXPECT_EQ(top->animColor.a, 255);  // from the end
    // The extra 0.05 seconds carry the run safely past the last key, whatever the rounding of the
    // summed steps.
    run(wheel, kCapAnimSeconds + 0.05f);
    EXPECT_FALSE(wheel.isFadePlaying());
    EXPECT_EQ(top->animColor.a, 0);

    wheel.fadeIn();
    // Both calls in order, with no further one made while the fades ran.
    EXPECT_EQ(services.calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(wheel.isFadePlaying());
    EXPECT_FALSE(wheel.fadeAnim()->reverse);
    EXPECT_EQ(top->animColor.a, 0);  // from the start
    run(wheel, kCapAnimSeconds + 0.05f);
    EXPECT_FALSE(wheel.isFadePlaying());
    EXPECT_EQ(top->animColor.a, 255);
    // The fade leaves the change alone.
    EXPECT_FALSE(wheel.isChanging());
}

TEST_F(CaptionGpTest, PositionAndVisibilityOfTheTopNode) {
    CaptionWheel wheel(1);
    vantor::UINode* top = wheel.topNode();
    ASSERT_NE(top, nullptr);
    EXPECT_FLOAT_EQ(top->position.x, 40.0f);
    // Given values other than zero, so the checks below prove that setPosition overwrites z and w
    // as well.
    top->position.z = 3.0f;
    top->position.w = 1.0f;
    wheel.setPosition(100.0f, -8.5f);
    EXPECT_FLOAT_EQ(top->position.x, 100.0f);
    EXPECT_FLOAT_EQ(top->position.y, -8.5f);
    EXPECT_FLOAT_EQ(top->position.z, 0.0f);
    EXPECT_FLOAT_EQ(top->position.w, 0.0f);
    wheel.setVisible(false);
    EXPECT_FALSE(top->isVisible());
    wheel.setVisible(true);
    EXPECT_TRUE(top->isVisible());
}

TEST_F(CaptionGpTest, AMissingLayoutLeavesABarThatDoesNothing) {
    // This one reads as a layout but has none of the expected parts, unlike the second text below,
    // which is no layout at all.
    writeText(CaptionGp::kLayoutPath, "<root><node name=\"other\"/></root>");
    CaptionWheel partless(2);
    ASSERT_NE(partless.layout().getRoot(), nullptr);
    EXPECT_EQ(partless.topNode(), nullptr);
    EXPECT_EQ(partless.caption1(), nullptr);

    writeText(CaptionGp::kLayoutPath, "not a layout");
    CaptionWheel broken(2);
    // Calls the operations on both bars in turn. They must not fail on the missing parts, and the
    // caption number is still tracked: 3 from the change, then 4.
    for (CaptionWheel* wheel : {&partless, &broken}) {
        wheel->changeCaption(3, true);
        wheel->setCaption(4);
        wheel->fadeOut();
        wheel->setPosition(1.0f, 2.0f);
        wheel->setVisible(false);
        wheel->update(0.1f);
        wheel->draw();
        EXPECT_EQ(wheel->caption(), 4);
        EXPECT_FALSE(wheel->isChanging());
        EXPECT_FALSE(wheel->isFadePlaying());
    }
    // The flags follow the fade even without its animation.
    EXPECT_EQ(services.calls, (std::vector<bool>{true, true}));
}

// The sample data's bar: its captions come from the title's cells, image 0 is clear, and the
// change and the fades run through the layout's own and the common animations.
TEST_F(CaptionGpTest, TheSampleLayoutRollsAndFades) {
    for (const char* file : {CaptionGp::kLayoutPath, "Saves/ui/z64_caption/uis_z64_caption.xml",
                             "Saves/ui/z64_caption/uia_z64_caption.xml", "Saves/ui/uia_common.xml",
                             "Saves/ui/uis_common.xml", "Data/Win32/ui/sys_white.v9t",
                             "Data/Win32/ui/z64_title.v9t"}) {
        const vantor::files_test::Bytes bytes =
            z64test::readKnownAnswer(std::filesystem::path("sample-data") / file);
        // An unreadable sample file is reported here by name, before it could appear as a missing
        // node further down.
        ASSERT_FALSE(bytes.empty()) << file;
        writeHost(file, bytes);
    }
    // Declared before the bar, so the common styles are loaded ahead of it and outlast it.
    vantor::UICommonStyleMgr common;
    ASSERT_TRUE(common.getLibrary()->loadFile("Saves/ui/uis_common.xml"));

    CaptionWheel wheel(1);
    ASSERT_NE(wheel.topNode(), nullptr);
    ASSERT_NE(wheel.caption1(), nullptr);
    ASSERT_NE(wheel.caption2(), nullptr);
    ASSERT_NE(wheel.fadeAnim(), nullptr);
    ASSERT_NE(wheel.changeAnim(), nullptr);
    const vantor::UIStyleImageInterface* style = wheel.caption1()->getStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->getMaxImageNo(), 4);
    EXPECT_EQ(style->getColor(0).a, 0);
    EXPECT_EQ(wheel.caption1()->getImageNo(), 1);
    EXPECT_FLOAT_EQ(wheel.caption1()->getImageParams().width, 128.0f);
    // caption2 starts on image 0, the clear one, so a bar that has just been loaded shows a single
    // caption.
    EXPECT_EQ(wheel.caption2()->getImageNo(), 0);

    wheel.fadeIn();
    EXPECT_EQ(wheel.topNode()->animColor.a, 0);
    // One second is longer than the sample's fades and changes, as the checks for a finished
    // animation confirm, so their exact length isn't needed here.
    run(wheel, 1.0f);
    EXPECT_FALSE(wheel.isFadePlaying());
    EXPECT_EQ(wheel.topNode()->animColor.a, 255);

    for (const bool reverse : {false, true}) {
        // The second round starts from what the first one left: 1 rolls forwards to 3, then 3
        // rolls backwards to 1.
        wheel.changeCaption(reverse ? 1 : 3, reverse);
        EXPECT_TRUE(wheel.isChanging());
        run(wheel, 1.0f);
        EXPECT_FALSE(wheel.isChanging());
        // The arriving caption rests in place, the leaving one is clear.
        const vantor::UIImage* arrived = reverse ? wheel.caption1() : wheel.caption2();
        const vantor::UIImage* left = reverse ? wheel.caption2() : wheel.caption1();
        EXPECT_EQ(arrived->getImageNo(), reverse ? 1 : 3);
        EXPECT_FLOAT_EQ(arrived->positionOffset.y, 0.0f);
        EXPECT_EQ(arrived->animColor.a, 255);
        EXPECT_EQ(left->animColor.a, 0);
    }
    // Has no check of its own; it shows that the sample bar can be drawn after the changes.
    wheel.draw();

    wheel.fadeOut();
    run(wheel, 1.0f);
    EXPECT_FALSE(wheel.isFadePlaying());
    EXPECT_EQ(wheel.topNode()->animColor.a, 0);
}

}  // namespace
}  // namespace caption_gp_test
