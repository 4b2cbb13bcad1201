// The UI test sequences on the application's sequence manager over the sample data's shared
// layouts: the menu layout test's twenty lines and its two rows that cannot be confirmed, the
// message-log sample's numbered lines, removals and clearing, and the empty placeholder.
#include "app/main/debug/sequence_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/main/debug/sequence_test_support.h"
#include "app/main/debug/sequence_ui_sample.h"
#include "app/input/pad_controller.h"
#include "app/memory/text.h"
#include "testing/known_answer.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/menu/simple_menu.h"
#include "ui/menu/ui_menu.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace {

namespace fs = std::filesystem;
using debug_sequence_test::AppSequences;

// Pushes development sequences onto the application's sequence manager and drives them with a
// simulated pad, then checks the menus, cursor and text nodes they leave behind. The fixture fills
// the data folder first and starts the application after that, because the sequences load their
// layouts in their constructors. Input takes effect through whole frames: a press is one frame
// held and one released, while a hold lasts until it is changed. The tests keep a raw pointer to
// the pushed sequence, and once it has left the stack they compare its address without reading
// through it.
constexpr std::uint32_t kMenuSeqConfirm = 2;
// These are bit numbers, not masks: press and hold take 1u << n, so down becomes 1u << 15, or
// 0x8000.
constexpr std::uint32_t kMenuSeqDown = 15;

// The message log: a menu on a template of its own, the line template and the two result
// texts.
constexpr char kMessageLogLayout[] = R"(<root>
  <node name="tpl" visible="false">
    <node name="__uimenu_item_list"/>
    <node name="__uimenu_cursor"><node name="__uimenu_cursor_active"/>
      <node name="__uimenu_cursor_inactive"/></node>
  </node>
  <menu name="msg_log" template_node="tpl" disp_lines="5" item_height="20" size_w="300"/>
  <node name="msg_template"><text name="msg_text"/></node>
  <text name="text_result"/>
  <text name="page_text"/>
</root>)";

// Adds a running application to the layout test's data folder. GoogleTest builds a new fixture for
// each test, so no sequence stack carries over, but static data such as the sample's line counter
// does.
class UISequenceTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so without this
        // check the copying would go on with a folder that may not exist.
        if (HasFatalFailure()) return;
        // The copy overwrites existing files, so it comes before the test's own layout is written;
        // the other way round, a sample file of the same path could replace that layout.
        copySampleSaves();
        writeLayout("message_log/uil_message_log2.xml", kMessageLogLayout);
        app.start();
    }
    // Takes things down in the reverse order of SetUp, so the application is gone before its data
    // folder. The stop does nothing when start did not reach its end.
    void TearDown() override {
        app.stop();
        UILayoutTest::TearDown();
    }

    // The sample data's "Saves" folder in the engine's data folder.
    void copySampleSaves() {
        const fs::path source = z64test::sourceRoot() / "sample-data";
        for (const fs::directory_entry& entry :
             fs::recursive_directory_iterator(source / "Saves")) {
            if (!entry.is_regular_file()) continue;
            // The path is taken relative to the folder above "Saves", so that part stays in the
            // target: sample-data/Saves/ui/a.xml goes to Saves/ui/a.xml in the data folder.
            const fs::path relative = fs::relative(entry.path(), source);
            fs::create_directories((folder / relative).parent_path());
            fs::copy_file(entry.path(), folder / relative, fs::copy_options::overwrite_existing);
        }
    }

    // The text of the first text node below a node, in UTF-8; "<none>" without one.
    static std::string textBelow(vantor::UINode* node, const char* path = "*") {
        // A null node, a missing text and a text without content all end in the same marker, so a
        // wrong layout shows up as a failed comparison instead of a crash.
        vantor::UINode* found =
            node != nullptr ? node->findNode(path, vantor::UI_KIND_TEXT) : nullptr;
        vantor::UIText* text = found != nullptr ? found->asText() : nullptr;
        if (text == nullptr || text->getJText() == nullptr) return "<none>";
        return vantor::shiftJisToUtf8(text->getJText()->text().c_str());
    }
    static std::string lineOf(vantor::UIMenu* menu, std::int32_t n) {
        vantor::UIMenuItem* item = menu->getItemAt(n);
        return textBelow(item != nullptr ? item->getFirstChild() : nullptr);
    }

    AppSequences app;
};

TEST_F(UISequenceTest, TheMenuTestShowsTwentyLinesWithRowsThreeAndFiveNotConfirmable) {
    // A colour other than zero is set first, so the zero read after the push can come only from
    // the sequence.
    app.app->setBackgroundColor(0xFF123456u);
    auto* sequence = new SequenceMenuTest();
    app.manager()->push(sequence);
    EXPECT_EQ(app.app->clearColor, 0u);
    ASSERT_EQ(sequence->getMenus().size(), 1u);
    vantor::SimpleMenu* menu = sequence->getMenus()[0];
    ASSERT_EQ(menu->getItemCount(), SequenceMenuTest::kItemsPerMenu);
    // Index 19 is the last of the twenty lines.
    EXPECT_EQ(textBelow(menu->getItemAt(19)), "あいうえお12345");
    EXPECT_EQ(menu->getPosition().x, 0.0f);
    vantor::VNPadController* pad = menu->getPadController();
    ASSERT_NE(pad, nullptr);
    for (std::int32_t row = 0; row < SequenceMenuTest::kItemsPerMenu; ++row) {
        const bool confirmable = (pad->getCell(0, row) & vantor::PAD_CELL_CONFIRMABLE) != 0;
        EXPECT_EQ(confirmable, row != 3 && row != 5) << row;
        // Rows 3 and 5 still accept the cursor and refuse just the confirm, which is why the walk
        // below can stop on row 3.
        EXPECT_TRUE(pad->isSelectable(0, row)) << row;
    }

    // The pad walks the lines; confirm does nothing on row 3 and decides row 4.
    app.frame();
    for (int n = 0; n < 3; ++n) app.press(1u << kMenuSeqDown);
    ASSERT_EQ(menu->getCursorIndex(), 3);
    // Hold and a single frame are used instead of press, because press would run a released frame
    // too and the result would then be read after that one.
    app.hold(1u << kMenuSeqConfirm);
    app.frame();
    EXPECT_NE(menu->getInputResult(), vantor::PAD_RESULT_CONFIRMED);
    // The button is let go for a frame so that the confirm on row 4 counts as a new press.
    app.hold(0);
    app.frame();
    app.press(1u << kMenuSeqDown);
    ASSERT_EQ(menu->getCursorIndex(), 4);
    app.hold(1u << kMenuSeqConfirm);
    app.frame();
    EXPECT_EQ(menu->getInputResult(), vantor::PAD_RESULT_CONFIRMED);
    app.hold(0);
    app.frame();

    // A decision leaves the sequence running; the end button is what takes it off the stack.
    EXPECT_EQ(app.top(), sequence);
    app.press(1u << SequenceMenuTest::kEndButton);
    EXPECT_NE(app.top(), sequence);
}

TEST_F(UISequenceTest, TheSampleNumbersItsLinesOnAcrossVisits) {
    // The counter is static and other tests in the same process move it, so the expected numbers
    // are built from its present value. If it stands at 5, this visit shows 5 and 6, the next
    // shows 7, and the counter ends at 8.
    const std::int32_t first = SequenceUISample::nextItemNumber();
    auto* sequence = new SequenceUISample();
    app.manager()->push(sequence);
    vantor::UIMenu* menu = sequence->getMenu();
    ASSERT_NE(menu, nullptr);
    app.frame();
    app.press(1u << SequenceUISample::kAddButton);
    app.press(1u << SequenceUISample::kAddButton);
    ASSERT_EQ(menu->getItemCount(), 2);
    EXPECT_EQ(lineOf(menu, 0), "追加項目" + std::to_string(first));
    EXPECT_EQ(lineOf(menu, 1), "追加項目" + std::to_string(first + 1));
    app.press(1u << SequenceUISample::kEndButton);
    EXPECT_NE(app.top(), sequence);

    // The new sequence has a menu of its own that starts empty, while the numbering goes on.
    sequence = new SequenceUISample();
    app.manager()->push(sequence);
    app.frame();
    app.press(1u << SequenceUISample::kAddButton);
    ASSERT_EQ(sequence->getMenu()->getItemCount(), 1);
    EXPECT_EQ(lineOf(sequence->getMenu(), 0), "追加項目" + std::to_string(first + 2));
    EXPECT_EQ(SequenceUISample::nextItemNumber(), first + 3);
}

TEST_F(UISequenceTest, TheSampleRemovesTheLineUnderTheCursorAndClearsOnSquare) {
    auto* sequence = new SequenceUISample();
    app.manager()->push(sequence);
    vantor::UIMenu* menu = sequence->getMenu();
    ASSERT_NE(menu, nullptr);
    app.frame();
    // Cross on an empty list removes nothing.
    app.press(1u << SequenceUISample::kRemoveButton);
    EXPECT_EQ(menu->getItemCount(), 0);
    const std::int32_t first = SequenceUISample::nextItemNumber();
    for (int n = 0; n < 3; ++n) app.press(1u << SequenceUISample::kAddButton);
    ASSERT_EQ(menu->getItemCount(), 3);

    // The cursor moves down one line: the page text follows, then cross removes that line.
    app.press(1u << kMenuSeqDown);
    ASSERT_EQ(menu->getCursorIndex(), 1);
    // With the cursor at index 1 and three items, the text is 1 + 1 over 3 + 1. The move is found
    // in the press's held frame and written in the released one.
    EXPECT_EQ(textBelow(sequence->getLayout().getRoot(), "page_text"), "2/4\n");
    app.press(1u << SequenceUISample::kRemoveButton);
    ASSERT_EQ(menu->getItemCount(), 2);
    EXPECT_EQ(lineOf(menu, 0), "追加項目" + std::to_string(first));
    // The removed line had the number first + 1, and the lines that stay keep their own numbers.
    EXPECT_EQ(lineOf(menu, 1), "追加項目" + std::to_string(first + 2));

    // A decision names the cursor's line.
    app.press(1u << kMenuSeqConfirm);
    app.frame();
    // The decision text shows the cursor index without adding one, so index 1 reads as 1 here,
    // where the page text showed 2.
    EXPECT_EQ(textBelow(sequence->getLayout().getRoot(), "text_result"), "1番目を選択しました\n");

    app.press(1u << SequenceUISample::kClearButton);
    EXPECT_EQ(menu->getItemCount(), 0);
    EXPECT_EQ(app.top(), sequence);
}

TEST_F(UISequenceTest, ThePlaceholderLeavesOnCross) {
    auto* sequence = new SequenceDLCTest();
    app.manager()->push(sequence);
    app.frame();
    // Button 9 ends the message-log sample, but the placeholder does not listen to it.
    app.press(1u << 9);
    EXPECT_EQ(app.top(), sequence);
    app.press(1u << SequenceDLCTest::kEndButton);
    EXPECT_NE(app.top(), sequence);
}

}  // namespace
