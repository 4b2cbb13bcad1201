// The scroll bar node over small style and template files: the knob in stretch and fixed
// modes, reading, template parts, clones and copies, and the bars that have nothing to update.
#include "ui/kinds/ui_scroll_bar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gfx/device/device_resources.h"
#include "system/files/resource_objects.h"
#include "testing/v9t_writer.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/style/ui_style.h"

namespace vantor {
namespace {

// The stretch knob's edge margins sum to 20 (its minimum length); the fixed knob is 40 high.
constexpr const char kScrollBarTestStyles[] = R"(<root>
  <image name="sb_track" texture="ui/sb.v9t" uvwh="0,0,8,32"/>
  <image name="sb_knob" texture="ui/sb.v9t" uvwh="0,0,8,32" edge_margin="0,8,0,12"
         prim_type="stretch"/>
  <image name="sb_fixknob" texture="ui/sb.v9t" uvwh="0,0,8,40"/>
  <scroll_bar name="default_scroll_bar" template_xml="Saves/ui/uil_sb_stretch.xml"/>
  <scroll_bar name="sb_long" template_xml="Saves/ui/uil_sb_long.xml"/>
  <scroll_bar name="sb_fixed" template_xml="Saves/ui/uil_sb_fixed.xml" is_stretch_knob="false"/>
  <scroll_bar name="sb_nobase" template_xml="Saves/ui/uil_sb_nobase.xml"/>
  <scroll_bar name="sb_noslider" template_xml="Saves/ui/uil_sb_noslider.xml"/>
  <scroll_bar name="sb_missing" template_xml="Saves/ui/uil_sb_nosuchfile.xml"/>
</root>)";

// Knob as long as the track.
constexpr const char kScrollBarStretchTemplate[] = R"(<root>
  <node name="__uiscrollbar_top">
    <image name="_base" style="sb_track" size_h="50"/>
    <image name="_slider" style="sb_knob" size_h="50" pos="3,7,0"/>
  </node>
</root>)";

// Knob 10 longer than the track.
constexpr const char kScrollBarLongTemplate[] = R"(<root>
  <image name="_base" style="sb_track" size_h="50"/>
  <image name="_slider" style="sb_knob" size_h="60" pos="3,7,0"/>
</root>)";

// The knob is written 50 high but its style rectangle is 40 high; the fixed mode takes the 40. The
// extra length is still measured from the written heights, 50 - 50 = 0.
constexpr const char kScrollBarFixedTemplate[] = R"(<root>
  <image name="_base" style="sb_track" size_h="50"/>
  <image name="_slider" style="sb_fixknob" size_h="50" pos="3,7,0"/>
</root>)";

// bindParts needs both images, so this knob is found and then dropped again, and the bar never
// resizes or moves it.
constexpr const char kScrollBarNoBaseTemplate[] = R"(<root>
  <image name="_slider" style="sb_knob" size_h="50" pos="3,7,0"/>
</root>)";

// The opposite case: a track without a knob is dropped in the same way.
constexpr const char kScrollBarNoSliderTemplate[] = R"(<root>
  <image name="_base" style="sb_track" size_h="50"/>
</root>)";

// Writes the style file and its templates to disk before each test, so the bars go through the
// real path: the layout names a style, and the style names a template.
class UIScrollBarTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        // The loader has to be registered before a layout loads the styles, since the image styles
        // name a texture file.
        mgfx::registerTextureLoader();
        writeResource("ui/sb.v9t", z64test::v9tSingleTexture(3, 6));
        writeLayout("uis_sb.xml", kScrollBarTestStyles);
        writeLayout("uil_sb_stretch.xml", kScrollBarStretchTemplate);
        writeLayout("uil_sb_long.xml", kScrollBarLongTemplate);
        writeLayout("uil_sb_fixed.xml", kScrollBarFixedTemplate);
        writeLayout("uil_sb_nobase.xml", kScrollBarNoBaseTemplate);
        writeLayout("uil_sb_noslider.xml", kScrollBarNoSliderTemplate);
    }
    void releaseServices() override {
        UILayoutTest::releaseServices();
        // Undoes the registration made in SetUp, so that it does not last beyond this test.
        setTextureLoader(nullptr);
    }
    // A layout whose root loads the styles (unless withStyles is false), then holds body.
    void loadBody(UIDataBase& db, const std::string& body, bool withStyles = true) {
        // The style command stands ahead of the body because a bar looks its style up while it is
        // being read. Styles loaded after it would come too late for that lookup.
        const std::string styles =
            withStyles ? "<command load_style=\"Saves/ui/uis_sb.xml\"/>" : std::string();
        // Each call overwrites the same file, so a test can load several databases one after the
        // other, as the style-less case does.
        writeLayout("uil_sb.xml", "<root>" + styles + body + "</root>");
        // An ASSERT in a helper returns from the helper only; the calling test carries on and
        // meets the problem at its own null checks.
        ASSERT_TRUE(db.load(layoutPath("uil_sb.xml").c_str()));
    }
    // Gives null when the layout has no root, when the path is not found and when the node is of
    // another kind, so callers assert the result before use.
    static UIScrollBar* bar(UIDataBase& db, const char* path) {
        UINode* node = db.getRoot() != nullptr ? db.getRoot()->findNode(path) : nullptr;
        return node != nullptr ? node->asScrollBar() : nullptr;
    }
};

TEST_F(UIScrollBarTest, KnobLengthHeadAndPosition) {
    UIDataBase db;
    loadBody(db,
             "<scroll_bar name=\"stretch\"/>"
             "<scroll_bar name=\"long\" style=\"sb_long\"/>"
             "<scroll_bar name=\"fixed\" style=\"sb_fixed\"/>");
    struct Case {
        const char* what;
        const char* bar;
        float height;
        std::int32_t displayed, total, selected, head;
        float length;
        // -1 marks the fixed-knob cases, which do not fill in the stretch metrics.
        std::int32_t expectHead;  // stretch only
        float position;
    };
    const Case cases[] = {
        {"paged list", "stretch", 300, 10, 25, 12, 3, 120, 3, 36},
        {"short list fills the track", "stretch", 300, 10, 7, 0, 0, 300, 0, 0},
        {"tiny share takes the minimum", "stretch", 300, 5, 1000, 0, 0, 20, 0, 0},
        {"selection below the page", "stretch", 300, 5, 1000, 500, 0, 20, 496, 139},
        {"selection above the page", "stretch", 300, 10, 25, 2, 3, 120, 2, 24},
        {"negative head", "stretch", 300, 10, 25, 0, -4, 120, 0, 0},
        {"knob longer than the track", "long", 300, 10, 25, 12, 3, 120, 3, 38},
        {"fixed, one line", "fixed", 300, 1, 1, 0, 0, 40, -1, 0},
        {"fixed, middle line", "fixed", 300, 1, 11, 5, 0, 40, -1, 130},
        {"fixed, last line", "fixed", 300, 1, 11, 10, 0, 40, -1, 260},
    };
    for (const Case& c : cases) {
        UIScrollBar* b = bar(db, c.bar);
        ASSERT_NE(b, nullptr) << c.what;
        ASSERT_NE(b->getKnobImage(), nullptr) << c.what;
        // Starting from the bar's own settings keeps its style, since setSettings replaces every
        // field.
        UIScrollBarSettings s = b->getSettings();
        s.height = c.height;
        s.displayedLines = c.displayed;
        s.totalLines = c.total;
        s.selectedLine = c.selected;
        s.pageHead = c.head;
        // Several cases reuse one bar. That works because setSettings does not measure the parts
        // again: the extra length stays the template's although earlier cases resized them.
        b->setSettings(s);
        // The head is clamped only in the knob metrics. In the negative case the settings keep -4
        // while getLastKnob reports 0.
        EXPECT_EQ(b->getSettings().pageHead, c.head) << c.what << ": the settings stay as given";
        EXPECT_FLOAT_EQ(b->getBaseImage()->getImageParams().height, c.height) << c.what;
        const UIImage* knob = b->getKnobImage();
        EXPECT_FLOAT_EQ(knob->getImageParams().height, c.length) << c.what;
        EXPECT_FLOAT_EQ(knob->position.y, c.position) << c.what;
        // The template puts the knob at x 3, y 7; an update writes y alone.
        EXPECT_FLOAT_EQ(knob->position.x, 3.0f) << c.what;
        // A fixed update returns no metrics, so getLastKnob would still show the defaults for that
        // bar.
        if (c.expectHead >= 0) {
            EXPECT_EQ(b->getLastKnob().pageHead, c.expectHead) << c.what;
            EXPECT_EQ(b->getLastKnob().length, static_cast<std::int32_t>(c.length)) << c.what;
            EXPECT_EQ(b->getLastKnob().position, static_cast<std::int32_t>(c.position)) << c.what;
        }
    }
    // Values no list has do not break the arithmetic.
    UIScrollBar* b = bar(db, "stretch");
    UIScrollBarSettings s = b->getSettings();
    // The height is held at INT32_MAX when converted. A total of 0 skips the division by the line
    // count, and the hidden count, 0 - INT32_MIN, fits only because it is computed in 64 bits.
    s.height = 1e30f;
    s.displayedLines = INT32_MIN;
    s.totalLines = 0;
    s.selectedLine = INT32_MAX;
    s.pageHead = INT32_MIN;
    b->setSettings(s);
    s.height = 300;
    // 300 divided by INT32_MAX is 0, and -5 * 0 is still 0, so the length falls to the minimum of
    // 20 that the last check expects.
    s.displayedLines = -5;
    s.totalLines = INT32_MAX;
    b->setSettings(s);
    EXPECT_GE(b->getLastKnob().length, 20);
}

TEST_F(UIScrollBarTest, ReadsSettingsAndBindsTemplateParts) {
    UIDataBase db;
    // The order matters for "copied", which names "read" as its source, so "read" stands before
    // it.
    loadBody(db,
             "<scroll_bar name=\"plain\"/>"
             "<scroll_bar name=\"read\" style=\"sb_fixed\" size_h=\"200\" disp_lines=\"4\""
             " total_lines=\"9\" select_lines=\"2\" select_page_head=\"1\"/>"
             "<scroll_bar name=\"unknown\" style=\"nosuch\"/>"
             "<scroll_bar name=\"copied\" copy=\"read\" total_lines=\"5\"/>"
             "<scroll_bar name=\"long\" style=\"sb_long\"/>");

    UIScrollBar* plain = bar(db, "plain");
    ASSERT_NE(plain, nullptr);
    // This element has only a name, so the values below are the defaults of UIScrollBarSettings,
    // and the style is the fallback found under "default_scroll_bar".
    const UIScrollBarSettings& p = plain->getSettings();
    EXPECT_FLOAT_EQ(p.height, 100.0f);
    EXPECT_EQ(p.displayedLines, 1);
    EXPECT_EQ(p.totalLines, 1);
    EXPECT_EQ(p.selectedLine, 0);
    EXPECT_EQ(p.pageHead, 0);
    ASSERT_NE(p.style, nullptr);
    EXPECT_EQ(p.style->getName(), "default_scroll_bar");
    EXPECT_EQ(plain->getName(), "plain");
    EXPECT_EQ(plain->getKind(), UI_KIND_SCROLL_BAR);
    // Parts found below the bar; the top node is kept for the game.
    ASSERT_NE(plain->getTopNode(), nullptr);
    EXPECT_EQ(plain->getTopNode()->getName(), "__uiscrollbar_top");
    EXPECT_EQ(plain->getTopNode()->getParent(), plain);
    ASSERT_NE(plain->getBaseImage(), nullptr);
    ASSERT_NE(plain->getKnobImage(), nullptr);
    EXPECT_EQ(plain->getKnobImage()->getParent(), plain->getTopNode());
    // Track and knob are both 50 high in this template, so the difference is 0. It is measured
    // before the update stretches both to 100.
    EXPECT_FLOAT_EQ(plain->getKnobExtraLength(), 0.0f);
    // Read, the knob was updated: the track follows the settings, the knob keeps its x.
    EXPECT_FLOAT_EQ(plain->getBaseImage()->getImageParams().height, 100.0f);
    // With 1 of 1 lines displayed nothing is hidden, so the knob fills the track: 100 long, at y 0
    // instead of the template's 7.
    EXPECT_FLOAT_EQ(plain->getKnobImage()->getImageParams().height, 100.0f);
    EXPECT_FLOAT_EQ(plain->getKnobImage()->position.x, 3.0f);
    EXPECT_FLOAT_EQ(plain->getKnobImage()->position.y, 0.0f);
    // Every node below the bar is a template part; the bar itself is not.
    EXPECT_EQ(plain->getFlags() & UI_FLAG_TEMPLATE_PART, 0u);
    // These are all the nodes of the stretch template, so the loop covers everything the load put
    // below the bar.
    const UINode* parts[] = {plain->getTopNode(), plain->getBaseImage(), plain->getKnobImage()};
    for (const UINode* n : parts)
        EXPECT_NE(n->getFlags() & UI_FLAG_TEMPLATE_PART, 0u) << n->getName();

    UIScrollBar* read = bar(db, "read");
    ASSERT_NE(read, nullptr);
    const UIScrollBarSettings& r = read->getSettings();
    EXPECT_FLOAT_EQ(r.height, 200.0f);
    EXPECT_EQ(r.displayedLines, 4);
    EXPECT_EQ(r.totalLines, 9);
    EXPECT_EQ(r.selectedLine, 2);
    EXPECT_EQ(r.pageHead, 1);
    ASSERT_NE(r.style, nullptr);
    EXPECT_EQ(r.style->getName(), "sb_fixed");
    // The fixed template has no "__uiscrollbar_top". The top node is optional: the track and the
    // knob are bound and updated without it.
    EXPECT_EQ(read->getTopNode(), nullptr);
    ASSERT_NE(read->getKnobImage(), nullptr);
    // The template says 50; 40 is the height of the knob style's rectangle.
    EXPECT_FLOAT_EQ(read->getKnobImage()->getImageParams().height, 40.0f);
    EXPECT_FLOAT_EQ(read->getKnobImage()->position.y, 160.0f * 2.0f / 8.0f);

    UIScrollBar* unknown = bar(db, "unknown");
    ASSERT_NE(unknown, nullptr);
    ASSERT_NE(unknown->getSettings().style, nullptr);
    // A name that is not found leaves the style null, and a null style is then replaced by the
    // default.
    EXPECT_EQ(unknown->getSettings().style->getName(), "default_scroll_bar");

    // A copy takes the source's settings (style included), then its own attributes.
    UIScrollBar* copied = bar(db, "copied");
    ASSERT_NE(copied, nullptr);
    // The copied style survives because the default is looked up only when the style is still null
    // after the attributes.
    EXPECT_EQ(copied->getSettings().style, r.style);
    EXPECT_FLOAT_EQ(copied->getSettings().height, 200.0f);
    EXPECT_EQ(copied->getSettings().totalLines, 5);
    ASSERT_NE(copied->getKnobImage(), nullptr);
    // The copy has loaded the template for itself: its knob hangs below it and not below "read".
    EXPECT_EQ(copied->getKnobImage()->getParent(), copied);
    EXPECT_FLOAT_EQ(copied->getKnobImage()->position.y, 160.0f * 2.0f / 4.0f);

    UIScrollBar* longer = bar(db, "long");
    ASSERT_NE(longer, nullptr);
    // 60 for the knob minus 50 for the track in the long template.
    EXPECT_FLOAT_EQ(longer->getKnobExtraLength(), 10.0f);
}

TEST_F(UIScrollBarTest, CloneBindsItsOwnParts) {
    UIDataBase db;
    // With the default height of 100 the knob becomes 10 * (100 / 25) = 40 long, so the source's
    // parts no longer have their template heights when it is cloned.
    loadBody(db, "<scroll_bar name=\"source\" total_lines=\"25\" disp_lines=\"10\"/>");
    UIScrollBar* source = bar(db, "source");
    ASSERT_NE(source, nullptr);
    UINode* copy = db.cloneTree(source, db.getRoot());
    ASSERT_NE(copy, nullptr);
    UIScrollBar* clone = copy->asScrollBar();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getSettings().totalLines, 25);
    EXPECT_EQ(clone->getSettings().style, source->getSettings().style);
    ASSERT_NE(clone->getKnobImage(), nullptr);
    ASSERT_NE(clone->getBaseImage(), nullptr);
    ASSERT_NE(clone->getTopNode(), nullptr);
    // The clone must bind the parts below itself; pointers taken over from the source would let it
    // move the source's knob.
    EXPECT_NE(clone->getKnobImage(), source->getKnobImage());
    EXPECT_EQ(clone->getKnobImage()->getParent(), clone->getTopNode());
    EXPECT_EQ(clone->getTopNode()->getParent(), clone);
    // The source's knob was sized by its update (40 on a track of 100); the clone still
    // measures its knob range from the template's extra length.
    EXPECT_FLOAT_EQ(clone->getKnobExtraLength(), 0.0f);
    // The clone's knob moves; the source's stays.
    UIScrollBarSettings s = clone->getSettings();
    // These settings match the "paged list" case: length 120, position 36. Had the clone measured
    // its own parts, the extra length would be 40 - 100 = -60, the range 240, and the result 90
    // and 30.
    s.height = 300;
    s.selectedLine = 12;
    s.pageHead = 3;
    clone->setSettings(s);
    EXPECT_FLOAT_EQ(clone->getKnobImage()->position.y, 36.0f);
    EXPECT_FLOAT_EQ(clone->getKnobImage()->getImageParams().height, 120.0f);
    // The source keeps the values of its own last update, 40 long at y 0.
    EXPECT_FLOAT_EQ(source->getKnobImage()->position.y, 0.0f);
    EXPECT_FLOAT_EQ(source->getKnobImage()->getImageParams().height, 40.0f);
}

// Without a track, a knob or a style the bar has nothing to update: the knob stays as the
// template left it, while the settings are still stored.
TEST_F(UIScrollBarTest, BarWithoutPartsOrStyleSkipsTheKnob) {
    UIDataBase db;
    loadBody(db,
             "<scroll_bar name=\"nobase\" style=\"sb_nobase\"/>"
             "<scroll_bar name=\"noslider\" style=\"sb_noslider\"/>"
             "<scroll_bar name=\"missing\" style=\"sb_missing\"/>");
    // Three ways to end without parts: only a knob, only a track, and a template file that does
    // not exist.
    for (const char* name : {"nobase", "noslider", "missing"}) {
        UIScrollBar* b = bar(db, name);
        ASSERT_NE(b, nullptr) << name;
        // Both getters give null even where one image was found, because bindParts drops a single
        // part.
        EXPECT_EQ(b->getBaseImage(), nullptr) << name;
        EXPECT_EQ(b->getKnobImage(), nullptr) << name;
        UIScrollBarSettings s = b->getSettings();
        s.height = 300;
        s.totalLines = 25;
        s.displayedLines = 10;
        s.selectedLine = 12;
        b->setSettings(s);
        // setSettings stores first and updates afterwards, so the early return for missing parts
        // does not lose the values.
        EXPECT_EQ(b->getSettings().selectedLine, 12) << name;
    }
    // The knob has to be looked up by name, since the bar gave up its pointer to it.
    UINode* knob = bar(db, "nobase")->findNode("_slider");
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->asImage(), nullptr);
    // 50 and y 7 are the template's values, although the settings now ask for a height of 300.
    EXPECT_FLOAT_EQ(knob->asImage()->getImageParams().height, 50.0f);
    EXPECT_FLOAT_EQ(knob->position.y, 7.0f);
    UINode* track = bar(db, "noslider")->findNode("_base");
    ASSERT_NE(track, nullptr);
    EXPECT_FLOAT_EQ(track->asImage()->getImageParams().height, 50.0f);
    // The call reports the missing file by returning false; it still runs bindParts, which again
    // finds nothing.
    EXPECT_FALSE(bar(db, "missing")->loadTemplate("Saves/ui/uil_sb_nosuchfile.xml"));

    // No style at all (no "default_scroll_bar" either): no template, no parts, nothing moves.
    UIDataBase bare;
    // The parts stand in the element itself, and the last argument leaves the style file out, so
    // the default lookup finds nothing either.
    loadBody(bare,
             "<scroll_bar name=\"nostyle\" size_h=\"300\" total_lines=\"25\" disp_lines=\"10\">"
             "<image name=\"_base\" size_h=\"50\"/>"
             "<image name=\"_slider\" size_h=\"50\" pos=\"3,7,0\"/>"
             "</scroll_bar>",
             false);
    UIScrollBar* nostyle = bar(bare, "nostyle");
    ASSERT_NE(nostyle, nullptr);
    EXPECT_EQ(nostyle->getSettings().style, nullptr);
    // Without a style readXml does not call loadTemplate, and so bindParts has not run yet
    // although both images exist.
    EXPECT_EQ(nostyle->getKnobImage(), nullptr);
    // Now both images are bound, with an extra length of 50 - 50 = 0; only the style is still
    // missing.
    nostyle->bindParts();
    ASSERT_NE(nostyle->getKnobImage(), nullptr);
    ASSERT_NE(nostyle->getBaseImage(), nullptr);
    // Storing the same settings again runs an update, which returns at the null style. The track
    // therefore stays at 50 instead of taking the 300 from the settings.
    nostyle->setSettings(nostyle->getSettings());
    EXPECT_FLOAT_EQ(nostyle->getBaseImage()->getImageParams().height, 50.0f);
    EXPECT_FLOAT_EQ(nostyle->getKnobImage()->getImageParams().height, 50.0f);
    EXPECT_FLOAT_EQ(nostyle->getKnobImage()->position.y, 7.0f);
    // A style given through the settings brings the bound knob to life.
    UIScrollBarSettings s = nostyle->getSettings();
    // The style belongs to the other database and the bar keeps a plain pointer to it. db is
    // declared before bare, so it is destroyed after it and the style outlives the bar.
    s.style = db.findScrollBarStyle("default_scroll_bar");
    ASSERT_NE(s.style, nullptr);
    s.selectedLine = 12;
    s.pageHead = 3;
    // setSettings loads no template, so this works only because the parts were bound before.
    // Height 300, 10 of 25 lines and head 3 give the same 120 and 36 as the paged list.
    nostyle->setSettings(s);
    EXPECT_FLOAT_EQ(nostyle->getBaseImage()->getImageParams().height, 300.0f);
    EXPECT_FLOAT_EQ(nostyle->getKnobImage()->getImageParams().height, 120.0f);
    EXPECT_FLOAT_EQ(nostyle->getKnobImage()->position.y, 36.0f);
}

}  // namespace
}  // namespace vantor
