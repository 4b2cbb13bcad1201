// The list menu built in code: the tree its load builds, line-format names, lines as clones of
// the line format, the fades, missing shared files, the sample data's shared layouts, and a
// recorded pad session replayed through the pad's key-log player against a checked-in
// expectation.
#include "ui/menu/simple_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "app/input/input_test_support.h"
#include "system/input/standard_devices.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "platform/win32/win32.h"
#include "system/mgfx/streams.h"
#include "testing/known_answer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_scroll_bar.h"
#include "ui/menu/ui_menu.h"
#include "ui/style/ui_style.h"
#include "ui/style/ui_style_library.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace vantor {
namespace simple_menu_test {

namespace fs = std::filesystem;

constexpr float kSmFrame = 1.0f / 60.0f;

// Fades of six frames at 30 per second.
constexpr char kSmAnims[] = R"(<root>
  <anim name="fade_in"><curve attr="color" interpolate="linear">
    <key frame="0" value="255,255,255,0"/><key frame="6" value="255,255,255,255"/></curve></anim>
  <anim name="fade_out"><curve attr="color" interpolate="linear">
    <key frame="0" value="255,255,255,255"/><key frame="6" value="255,255,255,0"/></curve></anim>
</root>)";

// One style whose template lies under the menu-template folder, one elsewhere.
constexpr char kSmStyles[] = R"(<root>
  <menu name="default_menu" template_xml="Saves/ui/_menu_templates/uil_mt_test.xml"
        item_height="40" size_w="300" min_size_w="100" template_disp_lines="4"/>
  <menu name="elsewhere" template_xml="Saves/ui/menus/uil_mt_test.xml" item_height="20"/>
</root>)";

constexpr char kSmMenuTemplate[] = "<root><node name=\"__uimenu_item_list\"/></root>";

// The first text depth-first is "first", inside a nested node, before "second".
constexpr char kSmLineFormatTest[] = R"(<root><node name="lf_test">
  <node name="row"><text name="first"/></node><text name="second"/></node></root>)";
constexpr char kSmLineFormatDefault[] =
    "<root><node name=\"lf_default_simple_menu\"><text name=\"only\"/></node></root>";

constexpr char kSmAnimCtrl[] = R"(<root>
  <anim_ctrl name="__uimenu_fade_in"><bind_node node=".." anim="fade_in"/></anim_ctrl>
  <anim_ctrl name="__uimenu_fade_out"><bind_node node=".." anim="fade_out"/></anim_ctrl>
</root>)";

class SimpleMenuTest : public testing::UILayoutTest {
protected:
    void writeSharedFiles() {
        writeLayout("uia_common.xml", kSmAnims);
        writeLayout("uis_common.xml", kSmStyles);
        writeLayout("uil_template.xml", "<root><node name=\"shared_piece\"/></root>");
        writeLayout("_menu_templates/uil_mt_test.xml", kSmMenuTemplate);
        writeLayout("menus/uil_mt_test.xml", kSmMenuTemplate);
        writeLayout("_line_format/uil_lf_test.xml", kSmLineFormatTest);
        writeLayout("_line_format/uil_lf_default_simple_menu.xml", kSmLineFormatDefault);
        writeLayout("simple_menu/uil_simple_menu_anim_ctrl.xml", kSmAnimCtrl);
    }

    // The sample data's "Saves" folder in the engine's data folder.
    void copySampleSaves() {
        const fs::path source = z64test::sourceRoot() / "sample-data";
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(source / "Saves")) {
            if (!entry.is_regular_file()) continue;
            const fs::path relative = fs::relative(entry.path(), source);
            fs::create_directories((folder / relative).parent_path());
            fs::copy_file(entry.path(), folder / relative, fs::copy_options::overwrite_existing);
        }
    }

    // The laid-out text of an item's first text node.
    static std::string lineText(UIMenuItem* item) {
        UINode* content = item != nullptr ? item->getFirstChild() : nullptr;
        UINode* node = content != nullptr ? content->findNode("*", UI_KIND_TEXT) : nullptr;
        UIText* text = node != nullptr ? node->asText() : nullptr;
        return text != nullptr && text->getJText() != nullptr ? text->getJText()->text()
                                                              : std::string("<none>");
    }

    jtext_test::ScopedAsciiFontTables tables;
};

TEST_F(SimpleMenuTest, LineFormatNameFromTheTemplateFile) {
    const struct {
        const char* templateFile;
        const char* name;
    } cases[] = {
        {"Saves/ui/_menu_templates/uil_mt_shop.xml", "lf_shop"},
        {"Saves/ui/_menu_templates/uil_mt_common_menu_balloon_select.xml",
         "lf_common_menu_balloon_select"},
        {"ROOT:Saves/ui/_menu_templates/uil_mt_a.xml.bak", "lf_a"},
        {"Saves/ui/_menu_templates/uil_mt_.xml", "lf_"},
        {"Saves/ui/menus/uil_mt_shop.xml", "lf_default_simple_menu"},
        {"Saves/ui/_menu_templates/uil_mt_shop", "lf_default_simple_menu"},
        {"Saves/ui/_menu_templates/uil_shop.xml", "lf_default_simple_menu"},
        // ".xml" before the prefix does not end the name.
        {"a.xml/Saves/ui/_menu_templates/uil_mt_b.xml", "lf_b"},
        {"", "lf_default_simple_menu"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SimpleMenu::lineFormatNameOf(c.templateFile), c.name) << c.templateFile;
    }

    // Through load: the style's template names the line-format file and node.
    writeSharedFiles();
    SimpleMenu menu;
    EXPECT_EQ(menu.lineFormatName(), "lf_default_simple_menu");  // before load: no style
    menu.load(5, 0.0f, false, "default_menu");
    EXPECT_EQ(menu.lineFormatName(), "lf_test");
    UIMenuItem* item = menu.addItem("x");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->getFirstChild(), nullptr);
    EXPECT_EQ(item->getFirstChild()->getName(), "lf_test");

    menu.load(5, 0.0f, false, "elsewhere");
    EXPECT_EQ(menu.lineFormatName(), "lf_default_simple_menu");
    item = menu.addItem("y");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getFirstChild()->getName(), "lf_default_simple_menu");
    EXPECT_EQ(lineText(item), "y");
}

TEST_F(SimpleMenuTest, LoadBuildsTheTreeAndTheMenuSettings) {
    writeSharedFiles();
    SimpleMenu menu;
    menu.load(6, 250.0f, false, "default_menu");
    UINode* root = menu.getDatabase().getRoot();
    ASSERT_NE(root, nullptr);
    std::vector<UINode*> children;
    for (UINode* c = root->getFirstChild(); c != nullptr; c = c->getNextSibling())
        children.push_back(c);
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0]->getName(), "template");
    EXPECT_NE(children[0]->findNode("shared_piece"), nullptr);
    EXPECT_EQ(children[1], static_cast<UINode*>(menu.getMenu()));
    EXPECT_EQ(children[2]->getName(), "animation");
    EXPECT_EQ(children[3]->getName(), "lf");
    EXPECT_NE(children[3]->findNode("lf_test"), nullptr);

    UIMenu* node = menu.getMenu();
    ASSERT_NE(node, nullptr);
    const UIMenuSettings& s = node->getSettings();
    ASSERT_NE(s.style, nullptr);
    EXPECT_EQ(s.style->getName(), "default_menu");
    EXPECT_EQ(s.dispLines, 6);
    EXPECT_FLOAT_EQ(s.width, 250.0f);
    EXPECT_FALSE(s.dispScrollBar);
    EXPECT_FLOAT_EQ(s.itemHeight, 40.0f);
    EXPECT_NE(node->getItemList(), nullptr);
    EXPECT_EQ(node->getPadController().m_pageSize, 6);
    EXPECT_TRUE(menu.isActive());

    // Loading again starts from an empty tree.
    menu.addItem("gone");
    menu.load(3, 0.0f, true, "default_menu");
    EXPECT_EQ(menu.getItemCount(), 0);
    EXPECT_EQ(menu.getDatabase().getRoot()->getChildCount(), 4);
    EXPECT_FLOAT_EQ(menu.getMenu()->getSettings().width, 300.0f);  // the style's width
}

TEST_F(SimpleMenuTest, LinesAppearInOrderAsSeparateClones) {
    writeSharedFiles();
    SimpleMenu menu;
    menu.load(4, 0.0f, true, "default_menu");
    UIMenuItem* a = menu.addItem("A");
    UIMenuItem* b = menu.addItem("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(menu.getItemCount(), 2);
    EXPECT_EQ(menu.getItemAt(0), a);
    EXPECT_EQ(menu.getItemAt(1), b);
    EXPECT_EQ(lineText(a), "A");
    EXPECT_EQ(lineText(b), "B");
    UINode* lineA = a->getFirstChild();
    UINode* lineB = b->getFirstChild();
    UINode* format = menu.getDatabase().getRoot()->findNode("lf/lf_test");
    ASSERT_NE(format, nullptr);
    EXPECT_NE(lineA, lineB);
    EXPECT_NE(lineA, format);
    EXPECT_NE(lineA->findNode("first"), lineB->findNode("first"));
    // The first text depth-first got the line; the pattern itself stays empty.
    EXPECT_EQ(UINode::findJText(lineA, "first")->text(), "A");
    EXPECT_EQ(UINode::findJText(lineA, "second")->text(), "");
    EXPECT_EQ(UINode::findJText(format, "first")->text(), "");

    // A third line clones the pattern, not a line already in the menu.
    for (UINode* line : {lineA, lineB}) UINode::findText(line, "second")->setText("stale");
    UIMenuItem* c = menu.addItem("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(UINode::findJText(c->getFirstChild(), "second")->text(), "");
    EXPECT_EQ(lineText(c), "C");

    // One animate lays the rows out one item height apart.
    menu.syncItemCount();
    menu.animate(kSmFrame);
    EXPECT_FLOAT_EQ(a->position.y, 0.0f);
    EXPECT_FLOAT_EQ(b->position.y, 40.0f);
    EXPECT_FLOAT_EQ(c->position.y, 80.0f);

    menu.removeItem(b);
    EXPECT_EQ(menu.getItemCount(), 2);
    EXPECT_EQ(menu.getItemAt(1), c);
    menu.clearItems();
    EXPECT_EQ(menu.getItemCount(), 0);
}

TEST_F(SimpleMenuTest, FadesPlayAndStop) {
    writeSharedFiles();
    SimpleMenu menu;
    menu.load(4, 0.0f, true, "default_menu");
    UINode* root = menu.getDatabase().getRoot();
    EXPECT_FALSE(menu.isFading());

    menu.playFadeIn();
    EXPECT_TRUE(menu.isFading());
    EXPECT_EQ(root->animColor.a, 0);  // applied at once
    int frames = 0;
    while (menu.isFading() && frames < 120) {
        menu.animate(kSmFrame);
        ++frames;
    }
    EXPECT_FALSE(menu.isFading());
    EXPECT_GE(frames, 11);
    EXPECT_LE(frames, 13);
    EXPECT_EQ(root->animColor.a, 255);

    menu.playFadeOut();
    EXPECT_TRUE(menu.isFading());
    for (frames = 0; menu.isFading() && frames < 120; ++frames) menu.animate(kSmFrame);
    EXPECT_FALSE(menu.isFading());
    EXPECT_EQ(root->animColor.a, 0);

    // Both at once: fading until the later one stops.
    menu.playFadeIn();
    menu.animate(kSmFrame * 4);
    menu.playFadeOut();
    for (frames = 0; menu.isFading() && frames < 120; ++frames) menu.animate(kSmFrame);
    EXPECT_FALSE(menu.isFading());
    UINode* in = root->findNode("__uimenu_fade_in");
    UINode* out = root->findNode("__uimenu_fade_out");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(in->asAnimCtrl()->isPlaying());
    EXPECT_FALSE(out->asAnimCtrl()->isPlaying());
}

TEST_F(SimpleMenuTest, MissingSharedFilesLeaveNoFadesAndNoLines) {
    SimpleMenu menu;
    // Before load everything answers its empty value.
    EXPECT_EQ(menu.addItem("x"), nullptr);
    EXPECT_EQ(menu.getPadController(), nullptr);
    EXPECT_EQ(menu.getInputResult(), -1);
    EXPECT_FALSE(menu.isActive());
    menu.playFadeIn();
    menu.setCursorIndex(3);
    menu.animate(kSmFrame);

    menu.load(4, 0.0f, true, "no_such_style");
    ASSERT_NE(menu.getMenu(), nullptr);
    EXPECT_EQ(menu.getMenu()->getSettings().style, nullptr);
    EXPECT_EQ(menu.lineFormatName(), "lf_default_simple_menu");
    menu.playFadeIn();
    EXPECT_FALSE(menu.isFading());
    EXPECT_EQ(menu.addItem("x"), nullptr);
    EXPECT_EQ(menu.getItemCount(), 0);
    // No line left behind in the database.
    const std::size_t nodes = menu.getDatabase().nodeCount();
    menu.addItem("y");
    EXPECT_EQ(menu.getDatabase().nodeCount(), nodes);
    menu.animate(kSmFrame);
    menu.handleInputs(kSmFrame);

    // A line format without an item list in the template: the line is not kept either.
    writeLayout("_line_format/uil_lf_default_simple_menu.xml", kSmLineFormatDefault);
    menu.load(4, 0.0f, true, "no_such_style");
    const std::size_t before = menu.getDatabase().nodeCount();
    EXPECT_EQ(menu.addItem("z"), nullptr);
    EXPECT_EQ(menu.getDatabase().nodeCount(), before);

    // A line format without a text node: no line either.
    writeSharedFiles();
    writeLayout("_line_format/uil_lf_default_simple_menu.xml",
                "<root><node name=\"lf_default_simple_menu\"><node name=\"bare\"/></node></root>");
    menu.load(4, 0.0f, true, "elsewhere");
    ASSERT_NE(menu.getMenu()->getItemList(), nullptr);
    const std::size_t withList = menu.getDatabase().nodeCount();
    EXPECT_EQ(menu.addItem("w"), nullptr);
    EXPECT_EQ(menu.getItemCount(), 0);
    EXPECT_EQ(menu.getDatabase().nodeCount(), withList);
}

TEST_F(SimpleMenuTest, ForwardsReachTheMenuNode) {
    writeSharedFiles();
    SimpleMenu menu;
    menu.load(4, 0.0f, true, "default_menu");
    for (const char* line : {"a", "b", "c", "d", "e", "f", "g"})
        ASSERT_NE(menu.addItem(line), nullptr);
    menu.syncItemCount();
    ASSERT_NE(menu.getPadController(), nullptr);
    EXPECT_EQ(menu.getPadController()->m_rows, 7);

    menu.setCursorIndex(6);
    menu.setTopLine(3);
    EXPECT_EQ(menu.getCursorIndex(), 6);
    EXPECT_EQ(menu.getTopLine(), 3);
    EXPECT_EQ(menu.getMenu()->getTopLine(), 3);

    menu.setActive(false);
    EXPECT_FALSE(menu.isActive());
    EXPECT_FALSE(menu.getPadController()->isButtonEnabled(0));
    menu.setActive(true);
    EXPECT_TRUE(menu.isActive());

    EXPECT_TRUE(menu.isAutoOff());
    menu.setAutoOff(false);
    EXPECT_FALSE(menu.isAutoOff());
    EXPECT_FALSE(menu.getMenu()->getAutoOff());

    menu.setVisible(false);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_FALSE(menu.getMenu()->isVisible());
    menu.setVisible(true);
    EXPECT_TRUE(menu.isVisible());

    menu.setPosition(10, 20, 30, 1);
    const Vector4 p = menu.getPosition();
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.y, 20.0f);
    EXPECT_EQ(p.z, 30.0f);
    EXPECT_EQ(p.w, 1.0f);
    EXPECT_EQ(menu.getMenu()->position.y, 20.0f);

    EXPECT_EQ(menu.getAnimLibrary(), menu.getDatabase().animLibrary());
    EXPECT_EQ(menu.getStyleLibrary(), menu.getDatabase().styleLibrary());
    EXPECT_NE(menu.getStyleLibrary()->findMenu("elsewhere"), nullptr);
    menu.animate(kSmFrame);
    menu.render();
}

// ---- The sample data ---------------------------------------------------------------------------

TEST_F(SimpleMenuTest, TheSampleDataBuildsTheDefaultMenu) {
    copySampleSaves();
    SimpleMenu menu;
    menu.load(10, 0.0f, false, "default_menu");
    UIMenu* node = menu.getMenu();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->getSettings().style, nullptr);
    EXPECT_EQ(node->getSettings().style->getName(), "default_menu");
    EXPECT_EQ(menu.lineFormatName(), "lf_default_simple_menu");
    UINode* root = menu.getDatabase().getRoot();
    EXPECT_NE(root->findNode("template")->getFirstChild(), nullptr);
    EXPECT_NE(root->findNode("lf/lf_default_simple_menu"), nullptr);

    // Every part of the template is bound; the scroll bar has its track and knob.
    ASSERT_NE(node->getWindowImage(), nullptr);
    ASSERT_NE(node->getItemList(), nullptr);
    ASSERT_NE(node->getCursorNode(), nullptr);
    EXPECT_NE(node->getCursorActive(), nullptr);
    EXPECT_NE(node->getCursorInactive(), nullptr);
    UIScrollBar* bar = node->getScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->getBaseImage(), nullptr);
    ASSERT_NE(bar->getKnobImage(), nullptr);
    ASSERT_NE(bar->getSettings().style, nullptr);
    EXPECT_TRUE(bar->getSettings().style->stretchKnob);

    // The window and the bar stretch from 8 authored rows to 10.
    EXPECT_FLOAT_EQ(node->getItemHeight(), 32.0f);
    EXPECT_FLOAT_EQ(node->getWindowHeight(), 32.0f * 10 + 16);
    EXPECT_FLOAT_EQ(node->getWindowWidth(), 400.0f);
    EXPECT_FLOAT_EQ(bar->getSettings().height, 320.0f);

    for (int i = 0; i < 25; ++i)
        ASSERT_NE(menu.addItem(("line " + std::to_string(i)).c_str()), nullptr);
    menu.syncItemCount();
    menu.setActive(true);
    menu.animate(kSmFrame);
    EXPECT_EQ(lineText(menu.getItemAt(24)), "line 24");
    EXPECT_EQ(bar->getSettings().totalLines, 25);
    EXPECT_EQ(bar->getSettings().displayedLines, 10);
    EXPECT_FLOAT_EQ(bar->getKnobImage()->getImageParams().height, 120.0f);  // 10 * (320 / 25)
    EXPECT_TRUE(menu.getItemAt(9)->isVisible());
    EXPECT_FALSE(menu.getItemAt(10)->isVisible());

    // The fades run on the common fade animations.
    menu.playFadeIn();
    EXPECT_TRUE(menu.isFading());
    for (int f = 0; f < 60 && menu.isFading(); ++f) menu.animate(kSmFrame);
    EXPECT_FALSE(menu.isFading());
    EXPECT_EQ(root->animColor.a, 255);
}

// ---- A recorded pad session --------------------------------------------------------------------

constexpr char kSmKeyLog[] = "src/ui/menu/testdata/simple_menu_pad.keylog";
constexpr char kSmExpected[] = "src/ui/menu/testdata/simple_menu_pad.txt";
constexpr std::uint32_t kSmIdentityPad = 0x333111FF;  // canonical order = device order
constexpr int kSmSessionFrames = 185;
constexpr int kSmDecisionFrame = 170;

// The sample data's default menu with 25 lines, driven by the input layer's pad.
class SimpleMenuPadTest : public SimpleMenuTest {
protected:
    void SetUp() override {
        SimpleMenuTest::SetUp();
        if (HasFatalFailure()) return;
        dinput::Hardware::reset();
        wmi::Host::reset();
        win32::clearExecutionStateCalls();
        pad = dinput::Hardware::addPad(kSmIdentityPad, 32);
        initInput();
        for (int i = 0; i < testing::kPollsUntilScan; ++i) pollInput();
        inputStarted = true;
        copySampleSaves();
        owned = std::make_unique<SimpleMenu>();
        menu().load(10, 0.0f, false, "default_menu");
        for (int i = 0; i < 25; ++i) menu().addItem(("line " + std::to_string(i)).c_str());
        menu().syncItemCount();
        menu().setActive(true);
        menu().animate(kSmFrame);
    }
    // The menu's nodes go back to the heaps before the heaps go.
    void releaseServices() override {
        owned.reset();
        SimpleMenuTest::releaseServices();
    }
    void TearDown() override {
        if (inputStarted) {
            shutdownInput();
            dinput::Hardware::reset();
        }
        SimpleMenuTest::TearDown();
    }

    // One frame: the input layer polls, then the menu's input and update walks; the line of
    // the expectation.
    std::string frame(int f) {
        clearPadLabels();
        pollInput();
        menu().handleInputs(kSmFrame);
        menu().animate(kSmFrame);
        std::ostringstream line;
        line << f << ' ' << menu().getInputResult() << ' ' << menu().getCursorIndex() << ' '
             << menu().getTopLine() << ' ' << knobPosition();
        return line.str();
    }
    float knobPosition() {
        UIScrollBar* bar = menu().getMenu()->getScrollBar();
        return bar != nullptr && bar->getKnobImage() != nullptr ? bar->getKnobImage()->position.y
                                                                : -1.0f;
    }

    // Frame f of the recorded session: taps and a long hold of down, a tap up, a page down
    // and two page ups on the side keys, taps up past the first row, a decision, then a tap
    // down that the decided menu ignores.
    void script(int f) {
        dinput::DIJOYSTATE2& s = dinput::Hardware::padState(pad);
        auto within = [f](int from, int to) { return f >= from && f <= to; };
        dinput::DWORD hat = 0xFFFFFFFFu;
        if (within(5, 7) || within(10, 12) || within(15, 110) || within(176, 178)) hat = 18000;
        if (within(115, 117) || within(138, 140) || within(144, 146) || within(150, 152) ||
            within(156, 158))
            hat = 0;
        if (within(120, 122)) hat = 9000;
        if (within(126, 128) || within(132, 134)) hat = 27000;
        s.rgdwPOV[0] = hat;
        s.rgbButtons[3] = within(170, 172) ? 0x80 : 0;  // confirm
    }

    std::unique_ptr<SimpleMenu> owned;
    SimpleMenu& menu() { return *owned; }
    int pad = -1;
    bool inputStarted = false;
};

// Records the session's key log and expectation into the source tree's testdata folder. Run by
// hand (--gtest_also_run_disabled_tests) when the session changes; review the expectation.
TEST_F(SimpleMenuPadTest, DISABLED_RecordTheSession) {
    mgfx::CDX9StandardPad* layerPad = getInputPad();
    ASSERT_NE(layerPad, nullptr);
    mgfx::CSimpleFileOutputStream sink;
    ASSERT_TRUE(sink.open("ROOT:keylog.dat", 0, 2, false));
    mgfx::S_LOCKED_STREAM recorder;
    ASSERT_TRUE(recorder.createLock());
    recorder.attach(&sink);
    layerPad->setRecorder(&recorder);
    std::string expected = "# frame input-result cursor-row top-row knob-y\n";
    for (int f = 0; f < kSmSessionFrames; ++f) {
        script(f);
        expected += frame(f) + "\n";
    }
    layerPad->setRecorder(nullptr);
    recorder.attach(nullptr);
    EXPECT_EQ(sink.closeHandle(), 0);
    recorder.releaseLock();
    fs::copy_file(folder / "keylog.dat", z64test::sourceRoot() / kSmKeyLog,
                  fs::copy_options::overwrite_existing);
    std::ofstream(z64test::sourceRoot() / kSmExpected, std::ios::binary) << expected;
}

TEST_F(SimpleMenuPadTest, RecordedSessionGivesTheExpectedFrames) {
    const std::vector<std::uint8_t> log = z64test::readKnownAnswer(kSmKeyLog);
    ASSERT_EQ(log.size(), 16u * kSmSessionFrames);
    const std::vector<std::uint8_t> text = z64test::readKnownAnswer(kSmExpected);
    std::istringstream in(std::string(text.begin(), text.end()));
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') expected.push_back(line);
    }
    ASSERT_EQ(expected.size(), std::size_t{kSmSessionFrames});

    // The device holds everything down: only the log may drive the menu().
    for (int raw = 0; raw < 16; ++raw) dinput::Hardware::setButton(pad, raw, true);
    mgfx::CByteArrayInputStream source;
    ASSERT_TRUE(source.setBuffer(log.data(), 0, static_cast<std::uint32_t>(log.size())));
    mgfx::S_LOCKED_STREAM player;
    ASSERT_TRUE(player.createLock());
    player.attach(&source);
    mgfx::CDX9StandardPad* layerPad = getInputPad();
    ASSERT_NE(layerPad, nullptr);
    layerPad->setPlayer(&player);

    std::int32_t lowest = 99, highest = -1, decided = -1;
    for (int f = 0; f < kSmSessionFrames; ++f) {
        const std::string got = frame(f);
        EXPECT_EQ(got, expected[static_cast<std::size_t>(f)]);
        // Independent checks: the cursor stays on the page and the knob sits at
        // (bar 320 - knob 120) * top / (25 - 10).
        const std::int32_t cursor = menu().getCursorIndex();
        const std::int32_t top = menu().getTopLine();
        EXPECT_GE(cursor, top) << f;
        EXPECT_LT(cursor, top + 10) << f;
        EXPECT_EQ(knobPosition(), static_cast<float>(200 * top / 15)) << f;
        lowest = std::min(lowest, cursor);
        highest = std::max(highest, cursor);
        if (menu().getInputResult() == 0 && decided < 0) decided = f;
    }
    layerPad->setPlayer(nullptr);
    player.attach(nullptr);
    player.releaseLock();
    // The session moved the cursor past the first page and decided once, which switched the
    // menu off.
    EXPECT_GT(highest, 9);
    EXPECT_EQ(decided, kSmDecisionFrame);
    EXPECT_FALSE(menu().isActive());
}

}  // namespace simple_menu_test
}  // namespace vantor
