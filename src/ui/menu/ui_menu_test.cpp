// The menu node: settings from styles, template rows, items and insertion, the row layout with
// state colours, cursor and paging, the scroll bar feed, decisions, and the once-per-frame
// relayout that hides rows outside the window.
#include "ui/menu/ui_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "system/files/files_test_support.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_scroll_bar.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace vantor {
namespace menu_test {

// A menu whose pad step answers what the test scripts.
class UIMenuScripted : public UIMenu {
public:
    // Only the pad step is replaced. handleInput, update and the layout under test remain those of
    // UIMenu.
    explicit UIMenuScripted(UIDataBase* database) : UIMenu(database) {}
    // Sticky: the same answer is given on every poll until a test changes it.
    std::int32_t next = UI_MENU_RESULT_NONE;

protected:
    std::int32_t pollController(float /*dt*/) override { return next; }
};

// The values are picked to tell sources apart: "small" asks for width 50 under a minimum of 80,
// selected text is yellow against the white normal text, and the "win" image leaves 100 - 10 - 15
// = 75 between its margins.
const char* const kMenuTestStyles =
    "<root>"
    "<menu name=\"default_menu\" item_height=\"30\" size_w=\"500\" min_size_w=\"100\" "
    "disp_lines=\"10\" template_disp_lines=\"4\" selected_font_color=\"255,255,0,255\"/>"
    "<menu name=\"small\" item_height=\"20\" size_w=\"50\" min_size_w=\"80\" disp_lines=\"5\" "
    "normal_font_color=\"1,2,3,4\" inactive_font_color=\"9,9,9,9\"/>"
    "<image name=\"win\" uvwh=\"0,0,64,100\" edge_margin=\"4,10,4,15\"/>"
    "</root>";

// The template: item list, cursor with its two parts, scroll bar.
const char* const kMenuTestTemplate =
    "<node name=\"tpl\" visible=\"false\">"
    "<node name=\"__uimenu_item_list\" pos=\"5,7,0\"/>"
    "<node name=\"__uimenu_cursor\"><node name=\"__uimenu_cursor_active\"/>"
    "<node name=\"__uimenu_cursor_inactive\"/></node>"
    "<scroll_bar name=\"__uimenu_scroll_bar\"/>"
    "</node>";

// Packed with red in the lowest byte, so the yellow 255,255,0,255 reads 0xFF00FFFF. The decided
// and inactive greys equal the defaults of UIMenuItem.
constexpr std::uint32_t kMenuTestNormal = 0xFFFFFFFFu;
constexpr std::uint32_t kMenuTestSelected = 0xFF00FFFFu;
constexpr std::uint32_t kMenuTestDecided = 0xFFC0C0C0u;
constexpr std::uint32_t kMenuTestInactive = 0xFF808080u;

// Fixture with two ways to get a menu: loaded from a layout, to test attributes and styles, or
// made in code by scripted(), to test behaviour with known lines, height and pad answers.
class UIMenuTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        writeLayout("uis_menu_test.xml", kMenuTestStyles);
        // Created only once the base SetUp has succeeded, the mirror image of TearDown.
        database = std::make_unique<UIDataBase>();
    }
    // The database goes before the heaps it took its nodes from.
    void TearDown() override {
        // Reset by hand because a member is destroyed only after TearDown has returned, which
        // would be too late.
        database.reset();
        UILayoutTest::TearDown();
    }

    // Loads a layout of the styles (when wanted), the template and body.
    bool loadBody(const std::string& body, bool styles = true) {
        // The styles and the template come before the body in the file, so menus in the body can
        // refer to both by name. With styles false no menu style is loaded at all.
        writeLayout("uil_menu_test.xml",
                    std::string("<root>") +
                        (styles ? "<command load_style=\"Saves/ui/uis_menu_test.xml\"/>" : "") +
                        kMenuTestTemplate + body + "</root>");
        return db().load(layoutPath("uil_menu_test.xml").c_str());
    }
    UINode* node(const char* path) { return db().getRoot()->findNode(path); }
    // Returns null both for a missing node, which is reported, and for a node that is not a menu,
    // which is not. Callers assert on the result.
    UIMenu* menu(const char* path) {
        UINode* n = node(path);
        EXPECT_NE(n, nullptr) << path;
        return n != nullptr ? n->asMenu() : nullptr;
    }

    // A scripted menu under the root built on the template node, with these settings.
    UIMenuScripted* scripted(std::int32_t lines, float itemHeight) {
        // Made in code because a layout creates plain UIMenu nodes and not this test class. The
        // parts are built from "tpl" before the settings are applied, so the settings act on a
        // menu that has its list, cursor and scroll bar.
        UIMenuScripted* m = UINode::createNode<UIMenuScripted>(&db());
        if (m == nullptr) return nullptr;
        m->setName("scripted");
        m->attachTo(db().getRoot(), true);
        m->buildFromTemplate(node("tpl"), nullptr);
        UIMenuSettings settings;
        settings.style = db().findMenuStyle("default_menu");
        settings.dispLines = lines;
        settings.itemHeight = itemHeight;
        // Set by hand to the same yellow as "default_menu", so kMenuTestSelected fits scripted and
        // loaded menus alike.
        settings.selected = UIMenuColorSet(UIColor{255, 255, 0, 255});
        m->applySettings(settings);
        return m;
    }
    // n items, each a text "t<i>" showing "ab".
    std::vector<UIText*> addTexts(UIMenu* m, int n) {
        // Returns the texts, not the items that wrap them; rows are reached through getItemNodeAt.
        // Names start again at "t0" on each call, so after a second call on one menu they are no
        // longer unique.
        std::vector<UIText*> texts;
        for (int i = 0; i < n; ++i) {
            UIText* t = UIText::create(&db());
            t->setName("t" + std::to_string(i));
            t->setText("ab");
            m->addItem(t);
            texts.push_back(t);
        }
        return texts;
    }
    // Reads the colour from the JText, which is where the row walkers leave their result.
    static std::uint32_t colourOf(UIText* t) { return t->getJText()->getColor(); }

    jtext_test::ScopedAsciiFontTables tables;
    std::unique_ptr<UIDataBase> database;
    // A function and not a stored reference, because a test may replace the database while it
    // runs.
    UIDataBase& db() { return *database; }
};

TEST_F(UIMenuTest, SettingsComeFromTheStyleThenTheAttributes) {
    ASSERT_TRUE(loadBody(
        "<menu name=\"a\"/>"
        "<menu name=\"b\" style=\"small\" disp_lines=\"3\" size_w=\"90\" item_height=\"12\" "
        "disp_scroll_bar=\"FALSE\" inactive_font_color=\"5,6,7,8\" "
        "decided_bold_font_size=\"2.5\"/>"
        "<menu name=\"c\" style=\"missing\" template_node=\"tpl\"/>"));
    UIMenu* a = menu("a");
    UIMenu* b = menu("b");
    UIMenu* c = menu("c");
    ASSERT_TRUE(a && b && c);
    const UIMenuSettings& sa = a->getSettings();
    // "a" names no style and still gets "default_menu", so the values below all come from that
    // style.
    EXPECT_EQ(sa.style, db().findMenuStyle("default_menu"));
    EXPECT_EQ(sa.dispLines, 10);
    EXPECT_EQ(sa.itemHeight, 30.0f);
    EXPECT_EQ(sa.width, 500.0f);
    EXPECT_TRUE(sa.dispScrollBar);
    EXPECT_EQ(sa.selected.fontColor.word(), kMenuTestSelected);
    EXPECT_EQ(sa.decided.fontColor.word(), kMenuTestDecided);
    // The pad pages by the number of displayed lines, so both must change together.
    EXPECT_EQ(a->getPadController().m_pageSize, 10);
    EXPECT_TRUE(a->isActive());
    EXPECT_TRUE(a->getPadController().isButtonEnabled(UI_MENU_BUTTON_CONFIRM));
    EXPECT_TRUE(a->getPadController().isButtonEnabled(UI_MENU_BUTTON_RETURN));
    EXPECT_FALSE(a->getPadController().isButtonEnabled(UI_MENU_BUTTON_PAGE_MODIFIER));
    EXPECT_EQ(a->getItemList(), nullptr);  // no template node, no template file
    // Without an item list there is nowhere to put a row: addItem returns null and the count stays
    // 0.
    EXPECT_EQ(a->addItem(nullptr), nullptr);
    EXPECT_EQ(a->getItemCount(), 0);

    const UIMenuSettings& sb = b->getSettings();
    // In "b" the attributes win over the style: 3 lines over 5, height 12 over 20, width 90 over
    // 50.
    EXPECT_EQ(sb.style, db().findMenuStyle("small"));
    EXPECT_EQ(sb.dispLines, 3);
    EXPECT_EQ(sb.itemHeight, 12.0f);
    EXPECT_EQ(sb.width, 90.0f);  // above the style's minimum width
    EXPECT_FALSE(sb.dispScrollBar);
    // The normal colour is not overridden and comes from the style, whereas inactive 5,6,7,8
    // replaces the style's 9,9,9,9 and packs to 0x08070605.
    EXPECT_EQ(sb.normal.fontColor.word(), 0x04030201u);
    EXPECT_EQ(sb.inactive.fontColor.word(), 0x08070605u);
    EXPECT_EQ(sb.decided.boldSize, 2.5f);
    EXPECT_EQ(b->getPadController().m_pageSize, 3);

    // An unknown style falls back to "default_menu"; the template node gives the parts.
    EXPECT_EQ(c->getSettings().style, db().findMenuStyle("default_menu"));
    EXPECT_EQ(c->getTemplateNode(), node("tpl"));
    // A template list without sample rows keeps the displayed lines read.
    EXPECT_EQ(c->getSettings().dispLines, 10);
    // "tpl" is hidden and stays a template: the menu takes its parts from it, and each accessor
    // must find the matching one.
    EXPECT_NE(c->getItemList(), nullptr);
    EXPECT_NE(c->getCursorNode(), nullptr);
    EXPECT_NE(c->getCursorActive(), nullptr);
    EXPECT_NE(c->getCursorInactive(), nullptr);
    EXPECT_NE(c->getScrollBar(), nullptr);
    // Every template part is marked, the menu itself is not.
    EXPECT_NE(c->getItemList()->getFlags() & UI_FLAG_TEMPLATE_PART, 0u);
    EXPECT_EQ(c->getFlags() & UI_FLAG_TEMPLATE_PART, 0u);
    // The list took its template position.
    EXPECT_EQ(c->getItemList()->position.x, 5.0f);
}

TEST_F(UIMenuTest, WithoutAnyMenuStyleTheStyleDefaultsHold) {
    ASSERT_TRUE(loadBody("<menu name=\"m\" size_w=\"120\"/>", false));
    UIMenu* m = menu("m");
    ASSERT_NE(m, nullptr);
    const UIMenuSettings& s = m->getSettings();
    // With no style the pointer stays null, so code reading settings.style has to allow for that.
    EXPECT_EQ(s.style, nullptr);
    EXPECT_EQ(s.dispLines, 10);
    EXPECT_EQ(s.itemHeight, 0.0f);
    EXPECT_EQ(s.width, 400.0f);  // raised to the default minimum width
    EXPECT_EQ(s.inactive.fontColor.word(), kMenuTestInactive);
    // No height setting and no window image: the geometry calls answer 0 instead of reading a null
    // window.
    EXPECT_EQ(m->getItemHeight(), 0.0f);
    EXPECT_EQ(m->getWindowWidth(), 0.0f);
    EXPECT_EQ(m->getWindowHeight(), 0.0f);
}

TEST_F(UIMenuTest, TemplateSampleRowsFixItemHeightAndLines) {
    ASSERT_TRUE(
        loadBody("<node name=\"rows\"><node name=\"__uimenu_item_list\" pos=\"1,2,0\">"
                 "<node name=\"s0\" pos=\"10,0,0\"/><node name=\"s1\" pos=\"10,60,0\"/>"
                 "<node name=\"s2\" pos=\"10,120,0\"/></node></node>"
                 "<node name=\"holder\"><menu name=\"m\" template_node=\"rows\" disp_lines=\"7\">"
                 "<text name=\"first\" text=\"a\"/><node name=\"second\"/></menu></node>"));
    // The sample rows stand at y 0, 60 and 120, which gives an item height of 60 and 3 lines. Both
    // override what was read, including disp_lines="7", and the page size follows.
    UIMenu* m = menu("holder/m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getSettings().itemHeight, 60.0f);
    EXPECT_EQ(m->getSettings().dispLines, 3);
    EXPECT_EQ(m->getPadController().m_pageSize, 3);
    ASSERT_NE(m->getItemList(), nullptr);
    // The list's own x of 1 plus the first sample's x of 10. In y the first sample adds 0, which
    // leaves 2.
    EXPECT_EQ(m->getItemList()->position.x, 11.0f);
    EXPECT_EQ(m->getItemList()->position.y, 2.0f);
    // The samples are gone; the menu's own children became its items, in order.
    ASSERT_EQ(m->getItemCount(), 2);
    // The path skips the levels between "holder" and "first", although the text now lies inside an
    // item of the menu's list. The look-up for "s0" below therefore covers the menu's whole
    // subtree.
    EXPECT_EQ(m->getItemAt(0)->getFirstChild(), node("holder/first"));
    EXPECT_EQ(m->getItemAt(1)->getFirstChild()->getName(), "second");
    EXPECT_EQ(node("holder/s0"), nullptr);
    // The template keeps its rows.
    EXPECT_NE(node("rows/s1"), nullptr);
    // An index look-up answers -1 for a node that is no item, and a look-up past the last item
    // answers null.
    EXPECT_EQ(m->getItemIndex(m->getItemAt(1)), 1);
    EXPECT_EQ(m->getItemIndex(node("rows")), -1);
    EXPECT_EQ(m->getItemAt(2), nullptr);
}

TEST_F(UIMenuTest, InsertItemPositions) {
    ASSERT_TRUE(loadBody(""));
    struct Case {
        std::int32_t position;
        std::int32_t index;
    };
    // With 5 items, negative positions clamp to 0, and 5 or more append. Both 5 and 99 end at
    // index 5.
    for (const Case c :
         {Case{0, 0}, Case{-4, 0}, Case{2, 2}, Case{4, 4}, Case{5, 5}, Case{99, 5}}) {
        SCOPED_TRACE(c.position);
        // Every case gets its own menu and deletes it at the end, so the counts always start from
        // 0.
        UIMenuScripted* m = scripted(10, 30.0f);
        ASSERT_NE(m, nullptr);
        std::vector<UINode*> contents;
        for (int i = 0; i < 5; ++i) {
            contents.push_back(UINode::create(&db()));
            ASSERT_NE(m->addItem(contents.back()), nullptr);
        }
        UINode* content = UINode::create(&db());
        UIMenuItem* item = m->insertItem(c.position, content);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getFirstChild(), content);
        EXPECT_EQ(item->selected.fontColor.word(), kMenuTestSelected);  // the menu's sets
        EXPECT_EQ(m->getItemCount(), 6);
        EXPECT_EQ(m->getItemIndex(item), c.index);
        // The pad knows the new row count straight after the insertion, without an update in
        // between.
        EXPECT_EQ(m->getPadController().m_rows, 6);
        // The others keep their order.
        std::int32_t k = 0;
        // k counts only the old contents. With the new item at index 2, rows 0, 1, 3, 4 and 5 must
        // hold contents 0 to 4.
        for (std::int32_t i = 0; i < 6; ++i) {
            if (i == c.index) continue;
            EXPECT_EQ(m->getItemNodeAt(i)->getFirstChild(), contents[static_cast<size_t>(k++)]);
        }
        db().deleteNode(m);
    }

    // Content holding the menu itself is refused.
    UIMenuScripted* m = scripted(10, 30.0f);
    ASSERT_NE(m, nullptr);
    // The menu, its list and the root all contain the place the new item would go, so attaching
    // any of them below it would close a loop in the tree.
    for (UINode* content : {static_cast<UINode*>(m), m->getItemList(), db().getRoot()}) {
        EXPECT_EQ(m->insertItem(0, content), nullptr);
        EXPECT_EQ(m->getItemCount(), 0);
    }
    // The refusal must come before anything is unlinked: the menu is still where it was.
    EXPECT_EQ(m->getParent(), db().getRoot());
}

TEST_F(UIMenuTest, TwentyFiveItemsPageThroughTenLines) {
    ASSERT_TRUE(loadBody(""));
    UIMenuScripted* m = scripted(10, 30.0f);
    ASSERT_NE(m, nullptr);
    addTexts(m, 25);
    m->update(0.0f);
    // The first window holds rows 0 to 9, and the rest are hidden. A hidden row's position is not
    // checked, because the layout does not set it.
    for (std::int32_t i = 0; i < 25; ++i) {
        UINode* row = m->getItemNodeAt(i);
        EXPECT_EQ(row->isVisible(), i < 10) << i;
        if (i < 10) {
            EXPECT_EQ(row->position.y, 30.0f * static_cast<float>(i)) << i;
        }
    }
    EXPECT_EQ(m->getCursorNode()->position.y, 0.0f);

    // The window scrolls just far enough to show the cursor on its last line: 12 - 9 = 3, so rows
    // 3 to 12 are visible.
    m->setCursorIndex(12);
    EXPECT_EQ(m->getCursorIndex(), 12);
    EXPECT_EQ(m->getTopLine(), 3);
    EXPECT_EQ(m->getSelectedItem(), m->getItemNodeAt(12));
    m->update(0.0f);
    for (std::int32_t i = 0; i < 25; ++i) {
        UINode* row = m->getItemNodeAt(i);
        const bool shown = i >= 3 && i <= 12;
        EXPECT_EQ(row->isVisible(), shown) << i;
        if (shown) {
            EXPECT_EQ(row->position.y, 30.0f * static_cast<float>(i - 3)) << i;
        }
    }
    // The cursor is on the tenth line, 9 * 30 below the top of the list.
    EXPECT_EQ(m->getCursorNode()->position.y, 270.0f);
    EXPECT_TRUE(m->getPadController().isButtonEnabled(UI_MENU_BUTTON_PAGE));
    ASSERT_NE(m->getScrollBar(), nullptr);
    // The bar is fed by the relayout, so these values are right only after the update above.
    const UIScrollBarSettings& bar = m->getScrollBar()->getSettings();
    EXPECT_EQ(bar.totalLines, 25);
    EXPECT_EQ(bar.displayedLines, 10);
    EXPECT_EQ(bar.selectedLine, 12);
    EXPECT_EQ(bar.pageHead, 3);
    EXPECT_TRUE(m->getScrollBar()->isVisible());

    m->setTopLine(0);  // the cursor keeps the window on it
    // A top line of 0 would show rows 0 to 9 and lose cursor row 12, so the top returns to 3.
    EXPECT_EQ(m->getTopLine(), 3);
    // Emptying the menu also brings cursor and window back to 0, so neither points past the end.
    m->clearItems();
    EXPECT_EQ(m->getItemCount(), 0);
    EXPECT_EQ(m->getCursorIndex(), 0);
    EXPECT_EQ(m->getTopLine(), 0);
}

TEST_F(UIMenuTest, FewItemsDisableThePageButtonAndKeepTheBarUnlessTurnedOff) {
    ASSERT_TRUE(loadBody(""));
    for (const bool dispBar : {true, false}) {
        SCOPED_TRACE(dispBar);
        UIMenuScripted* m = scripted(10, 30.0f);
        ASSERT_NE(m, nullptr);
        // The settings are copied, changed in one field and applied again, which also shows that
        // applySettings works on a menu already built.
        UIMenuSettings s = m->getSettings();
        s.dispScrollBar = dispBar;
        m->applySettings(s);
        addTexts(m, 8);
        m->update(0.0f);
        // 8 items fit into 10 lines, so there is no page to change to. Whether the bar shows is
        // then up to dispScrollBar alone.
        EXPECT_FALSE(m->getPadController().isButtonEnabled(UI_MENU_BUTTON_PAGE));
        ASSERT_NE(m->getScrollBar(), nullptr);
        EXPECT_EQ(m->getScrollBar()->isVisible(), dispBar);
        EXPECT_EQ(m->getScrollBar()->getSettings().totalLines, 8);
        // More items than lines show the bar anyway.
        addTexts(m, 3);
        // Now 11 items against 10 lines: the bar shows even with the setting off, and the page
        // button comes on.
        m->update(0.0f);
        EXPECT_TRUE(m->getScrollBar()->isVisible());
        EXPECT_TRUE(m->getPadController().isButtonEnabled(UI_MENU_BUTTON_PAGE));
        db().deleteNode(m);
    }
}

TEST_F(UIMenuTest, RowColoursFollowTheStateAndDisabledCellsStayInactive) {
    ASSERT_TRUE(loadBody(""));
    UIMenuScripted* m = scripted(10, 30.0f);
    ASSERT_NE(m, nullptr);
    std::vector<UIText*> t = addTexts(m, 4);
    // Row 2 is disabled through its pad cell and not through the item, so the item keeps its
    // colour sets and the layout picks the inactive one.
    m->getPadController().disableCell(0, 2);
    m->setCursorIndex(1);
    m->update(0.0f);
    EXPECT_EQ(colourOf(t[0]), kMenuTestNormal);
    EXPECT_EQ(colourOf(t[1]), kMenuTestSelected);
    EXPECT_EQ(colourOf(t[2]), kMenuTestInactive);

    // The disabled row under the cursor, active and then inactive.
    m->setCursorIndex(2);
    // The cursor may stand on a disabled row, but the row keeps the inactive colour while row 1,
    // which it left, returns to normal.
    m->update(0.0f);
    EXPECT_EQ(colourOf(t[2]), kMenuTestInactive);
    EXPECT_EQ(colourOf(t[1]), kMenuTestNormal);
    m->setActive(false);
    m->update(0.0f);
    // An inactive menu would give its cursor row the decided colour, yet the disabled cell still
    // takes precedence.
    EXPECT_EQ(colourOf(t[2]), kMenuTestInactive);
    m->setActive(true);
    // An enabled row lights up again once the menu is active, and leaving row 2 does not turn it
    // normal.
    m->setCursorIndex(3);
    m->update(0.0f);
    EXPECT_EQ(colourOf(t[3]), kMenuTestSelected);
    EXPECT_EQ(colourOf(t[2]), kMenuTestInactive);
}

TEST_F(UIMenuTest, DecisionWithAutoOffShowsTheDecidedRowAndInactiveCursor) {
    ASSERT_TRUE(loadBody(""));
    UIMenuScripted* m = scripted(10, 30.0f);
    ASSERT_NE(m, nullptr);
    std::vector<UIText*> t = addTexts(m, 3);
    // Each row embeds its own cursor parts.
    for (int i = 0; i < 3; ++i) {
        // These parts belong to the rows and are switched by relayout, while the menu's own cursor
        // node is switched by update. Both sets are checked below and must agree.
        UINode* on = UINode::create(&db());
        on->setName("__uimenu_cursor_active");
        on->attachTo(m->getItemNodeAt(i), true);
        UINode* off = UINode::create(&db());
        off->setName("__uimenu_cursor_inactive");
        off->attachTo(m->getItemNodeAt(i), true);
    }
    m->setCursorIndex(1);
    m->update(0.0f);
    UINode* rowOn = m->getItemNodeAt(1)->findNode("__uimenu_cursor_active");
    UINode* rowOff = m->getItemNodeAt(1)->findNode("__uimenu_cursor_inactive");
    ASSERT_TRUE(rowOn && rowOff);
    EXPECT_TRUE(rowOn->isVisible());
    EXPECT_FALSE(rowOff->isVisible());
    // A row without the cursor hides both of its parts, whatever the menu's state.
    EXPECT_FALSE(m->getItemNodeAt(0)->findNode("__uimenu_cursor_active")->isVisible());
    EXPECT_TRUE(m->getCursorActive()->isVisible());
    EXPECT_FALSE(m->getCursorInactive()->isVisible());
    EXPECT_EQ(m->getCursorNode()->position.y, 30.0f);

    m->next = UI_MENU_RESULT_DECIDED;
    // A decision makes the menu inactive and dirty at once, but colours and cursor parts change
    // only with the next update.
    m->handleInput(1.0f / 60.0f, 1.0f / 60.0f);
    EXPECT_EQ(m->getInputResult(), UI_MENU_RESULT_DECIDED);
    EXPECT_FALSE(m->isActive());
    EXPECT_TRUE(m->isDirty());
    m->update(0.0f);
    // Only the row under the cursor takes the decided colour. The others stay normal although the
    // whole menu is inactive.
    EXPECT_EQ(colourOf(t[1]), kMenuTestDecided);
    EXPECT_EQ(colourOf(t[0]), kMenuTestNormal);
    EXPECT_FALSE(rowOn->isVisible());
    EXPECT_TRUE(rowOff->isVisible());
    EXPECT_FALSE(m->getCursorActive()->isVisible());
    EXPECT_TRUE(m->getCursorInactive()->isVisible());
    m->clearInputResult();
    EXPECT_EQ(m->getInputResult(), UI_MENU_RESULT_NONE);

    // A hidden cursor hides the cursor node and draws the row normally.
    m->setActive(true);
    // The hidden cursor is a pad button flag, read by relayout for the rows and by update for the
    // cursor node.
    m->getPadController().setButtonEnabled(UI_MENU_BUTTON_CURSOR_HIDDEN, true, nullptr);
    m->setCursorIndex(2);
    m->update(0.0f);
    EXPECT_FALSE(m->getCursorNode()->isVisible());
    // Row 2 is under the cursor of an active menu and would be selected if the cursor were shown.
    EXPECT_EQ(colourOf(t[2]), kMenuTestNormal);
    EXPECT_FALSE(m->getItemNodeAt(2)->findNode("__uimenu_cursor_active")->isVisible());

    // Without auto-off a cancel keeps the menu active; deactivating clears the result.
    m->setAutoOff(false);
    // The cancel is still recorded as the input result although the menu stays active. It is the
    // later setActive(false) that clears it.
    m->next = UI_MENU_RESULT_CANCELLED;
    m->handleInput(0.0f, 0.0f);
    EXPECT_TRUE(m->isActive());
    EXPECT_EQ(m->getInputResult(), UI_MENU_RESULT_CANCELLED);
    m->setActive(false);
    EXPECT_EQ(m->getInputResult(), UI_MENU_RESULT_NONE);
}

TEST_F(UIMenuTest, DirtyOnlyOnChangeAndOneRelayoutPerFrame) {
    ASSERT_TRUE(loadBody(""));
    UIMenuScripted* m = scripted(10, 30.0f);
    ASSERT_NE(m, nullptr);
    addTexts(m, 12);
    m->update(0.0f);
    EXPECT_FALSE(m->isDirty());
    // Writing back the value already held is no change, so it must not cost a relayout.
    m->setCursorIndex(m->getCursorIndex());
    m->setTopLine(m->getTopLine());
    EXPECT_FALSE(m->isDirty());

    // Several changes, laid out together on the next update only.
    m->setCursorIndex(11);
    m->addItem(UINode::create(&db()));
    m->setActive(true);
    EXPECT_TRUE(m->isDirty());
    // Nothing laid out yet.
    EXPECT_TRUE(m->getItemNodeAt(0)->isVisible());
    // Still the state of the first layout, where 12 rows met 10 lines. Row 12 was added afterwards
    // and is visible simply because no layout has reached it.
    EXPECT_FALSE(m->getItemNodeAt(11)->isVisible());
    EXPECT_TRUE(m->getItemNodeAt(12)->isVisible());
    m->update(0.0f);
    EXPECT_FALSE(m->isDirty());
    EXPECT_FALSE(m->getItemNodeAt(0)->isVisible());
    EXPECT_FALSE(m->getItemNodeAt(12)->isVisible());
    // With the cursor on 11 the window covers rows 2 to 11, which puts row 11 on the last line at
    // 9 * 30 = 270.
    EXPECT_EQ(m->getItemNodeAt(11)->position.y, 270.0f);
    // A clean frame leaves the rows alone.
    m->getItemNodeAt(11)->position.y = -1.0f;
    m->update(0.0f);
    EXPECT_EQ(m->getItemNodeAt(11)->position.y, -1.0f);

    // A move marks the menu dirty and plays "on_move" controllers.
    m->next = UI_MENU_RESULT_MOVED;
    m->handleInput(0.0f, 0.0f);
    // The script reports a move without changing the cursor row, so it is the result alone that
    // marks the menu dirty. Unlike a decision, it leaves the menu active.
    EXPECT_TRUE(m->isDirty());
    EXPECT_TRUE(m->isActive());
    m->update(0.0f);
    EXPECT_EQ(m->getItemNodeAt(11)->position.y, 270.0f);
}

// Deleting a menu's parts through the database leaves the menu without them, not with freed
// pointers; its next frames run on what is left.
TEST_F(UIMenuTest, DeletedPartsAreForgotten) {
    ASSERT_TRUE(loadBody(""));
    UIMenuScripted* m = scripted(10, 30.0f);
    ASSERT_NE(m, nullptr);
    addTexts(m, 25);
    m->update(0.0f);
    ASSERT_NE(m->getScrollBar(), nullptr);
    ASSERT_NE(m->getCursorNode(), nullptr);
    // The knob goes first while its bar still stands, so the next update has to feed a bar that
    // lacks its image.
    if (UIImage* knob = m->getScrollBar()->getKnobImage()) db().deleteNode(knob);
    m->setCursorIndex(12);
    m->update(0.0f);
    db().deleteNode(m->getScrollBar());
    db().deleteNode(m->getCursorNode());
    // The accessors must read null at once, before another update, because relayout and update
    // decide by these pointers whether to touch a part.
    EXPECT_EQ(m->getScrollBar(), nullptr);
    EXPECT_EQ(m->getCursorNode(), nullptr);
    // Forces a relayout with neither bar nor cursor: the bar feed is skipped, and update ends
    // early at the null cursor.
    m->setCursorIndex(20);
    m->update(0.0f);
    // The remaining steps of a frame follow, so a leftover pointer in input, transforms or drawing
    // would be touched here.
    m->handleInput(1.0f / 60.0f, 1.0f / 60.0f);
    db().updateTransforms();
    db().render(false);
    EXPECT_EQ(m->getCursorIndex(), 20);
}

TEST_F(UIMenuTest, RowsLeavingTheWindowAreHiddenAndFreed) {
    ASSERT_TRUE(loadBody(""));
    UIMenuScripted* m = scripted(10, 30.0f);
    ASSERT_NE(m, nullptr);
    std::vector<UIText*> t = addTexts(m, 14);
    m->update(0.0f);
    // Order matters: the menu update decides which rows are visible, and only then are primitives
    // built, so a row outside the window gets none.
    db().updateTransforms();
    db().updateDirtyPrimitives();
    ASSERT_NE(t[0]->getJText()->primitive(), nullptr);
    ASSERT_NE(t[9]->getJText()->primitive(), nullptr);
    EXPECT_EQ(t[10]->getJText()->primitive(), nullptr);  // never drawn

    // The window moves to rows 4 to 13, so rows 0 to 3 leave it and give their primitives back.
    m->setCursorIndex(13);
    m->update(0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(m->getItemNodeAt(i)->isVisible()) << i;
        EXPECT_EQ(t[static_cast<size_t>(i)]->getJText()->primitive(), nullptr) << i;
    }
    // Rows 4 to 9 were visible before and after. The primitives pass has not run again, so these
    // are the old ones and were not freed.
    EXPECT_NE(t[4]->getJText()->primitive(), nullptr);
    EXPECT_NE(t[9]->getJText()->primitive(), nullptr);
    // Row 13 is only checked for visibility, since its primitive would first be built by the next
    // primitives pass.
    EXPECT_TRUE(m->getItemNodeAt(13)->isVisible());
}

TEST_F(UIMenuTest, RemoveItemDeletesThroughTheDatabase) {
    ASSERT_TRUE(loadBody(""));
    UIMenuScripted* m = scripted(10, 30.0f);
    ASSERT_NE(m, nullptr);
    addTexts(m, 3);
    m->update(0.0f);
    UINode* second = m->getItemNodeAt(1);
    // The item is deleted, so "second" must not be used from here on.
    m->removeItem(second);
    EXPECT_TRUE(m->isDirty());
    EXPECT_EQ(m->getItemCount(), 2);
    // The rows behind the removed one move up: "t2" goes from index 2 to 1.
    EXPECT_EQ(m->getItemNodeAt(1)->getFirstChild()->getName(), "t2");
    m->update(0.0f);
    EXPECT_EQ(m->getPadController().m_rows, 2);
}

TEST_F(UIMenuTest, TemplateFileWindowAndBaseRows) {
    // A template file with a window image, a scroll bar and a base list with its row.
    writeLayout("uil_mt_test.xml",
                "<root><image name=\"__uimenu_window\" style=\"win\" size_h=\"200\"/>"
                "<scroll_bar name=\"__uimenu_scroll_bar\"/>"
                "<node name=\"__uimenu_item_base_list\"><node name=\"old\"/></node>"
                "<node name=\"__uimenu_def_add_base_item\" visible=\"false\"/>"
                "<node name=\"__uimenu_item_list\"/></root>");
    // In "tf" an item height of 0 is deliberate: it makes the menu take the height from its window
    // style. "nobase" points to a template that has a base list but no row to clone.
    writeLayout("uis_menu_tf.xml",
                "<root><menu name=\"tf\" template_xml=\"Saves/ui/uil_mt_test.xml\" "
                "item_height=\"0\" size_w=\"300\" min_size_w=\"100\" disp_lines=\"6\" "
                "template_disp_lines=\"4\"/>"
                "<menu name=\"nobase\" template_xml=\"Saves/ui/uil_mt_nobase.xml\"/></root>");
    writeLayout("uil_mt_nobase.xml",
                "<root><image name=\"__uimenu_window\" size_h=\"50\"/>"
                "<node name=\"__uimenu_item_base_list\"><node name=\"old\"/></node>"
                "<node name=\"__uimenu_item_list\"/></root>");
    ASSERT_TRUE(
        loadBody("<command load_style=\"Saves/ui/uis_menu_tf.xml\"/>"
                 "<menu name=\"m\" style=\"tf\"/><menu name=\"n\" style=\"nobase\"/>"));
    UIMenu* m = menu("m");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->getWindowImage(), nullptr);
    ASSERT_NE(m->getScrollBar(), nullptr);
    // With a template file there is no template node, and that is the condition under which the
    // window, the bar and the base rows are fitted.
    EXPECT_EQ(m->getTemplateNode(), nullptr);
    // Item height from the window style: 100 - 10 - 15.
    EXPECT_EQ(m->getItemHeight(), 75.0f);
    // Window: h * (n - 1) + (template height - (template lines - 1) * item height setting).
    EXPECT_EQ(m->getWindowHeight(), 75.0f * 5.0f + 200.0f);
    EXPECT_EQ(m->getWindowWidth(), 300.0f);
    // Base rows: one clone per displayed line, the old ones gone.
    UINode* base = m->findNode("__uimenu_item_base_list");
    ASSERT_NE(base, nullptr);
    // One clone for each of the 6 displayed lines. "old" was deleted before the first clone was
    // attached.
    ASSERT_EQ(base->getChildCount(), 6);
    EXPECT_EQ(base->findNode("old"), nullptr);
    for (std::int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(base->getChildAt(i)->getName(), "__uimenu_def_add_base_item");

    UIMenu* n = menu("n");
    ASSERT_NE(n, nullptr);
    UINode* emptyBase = n->findNode("__uimenu_item_base_list");
    ASSERT_NE(emptyBase, nullptr);
    // The old rows are deleted even when there is nothing to clone, so the list ends up empty
    // instead of keeping "old".
    EXPECT_EQ(emptyBase->getChildCount(), 0);
    ASSERT_NE(n->getWindowImage(), nullptr);
    EXPECT_EQ(n->getWindowImage()->getStyle(), nullptr);
    EXPECT_EQ(n->getItemHeight(), 0.0f);  // no setting, a window without style
    // Null content is allowed once a list exists: the result is an empty item. In a menu without a
    // list the same call returns null.
    EXPECT_NE(n->addItem(nullptr), nullptr);
}

TEST_F(UIMenuTest, PlayAnimationAndCopies) {
    ASSERT_TRUE(
        loadBody("<menu name=\"m\" template_node=\"tpl\" style=\"small\"/>"
                 "<menu name=\"c\" copy=\"m\"/>"));
    // A null node is ignored, so callers need not test for it.
    UIMenu::playAnimation(nullptr, "x");  // nothing happens
    UIMenu* c = menu("c");
    ASSERT_NE(c, nullptr);
    // The copy takes over both the style and the template name, and it has an item list of its own
    // accord, ready for rows.
    EXPECT_EQ(c->getSettings().style, db().findMenuStyle("small"));
    EXPECT_EQ(c->getSettings().templateNode, "tpl");
    EXPECT_NE(c->getItemList(), nullptr);

    // A clone binds the parts of its own subtree.
    UINode* clone = db().cloneTree(node("m"), db().getRoot());
    ASSERT_NE(clone, nullptr);
    UIMenu* cm = clone->asMenu();
    ASSERT_NE(cm, nullptr);
    ASSERT_NE(cm->getItemList(), nullptr);
    // Pointers copied from the original would lead into the other menu's subtree. The clone's list
    // must be a different node whose parent is the clone.
    EXPECT_NE(cm->getItemList(), menu("m")->getItemList());
    EXPECT_EQ(cm->getItemList()->getParent(), cm);
    // The 5 lines come from "small" and show that the settings travel with the clone.
    EXPECT_EQ(cm->getSettings().dispLines, 5);
    EXPECT_NE(cm->addItem(nullptr), nullptr);
}

}  // namespace menu_test
}  // namespace vantor

namespace vantor {
namespace menu_test {

// Layouts that point templates at themselves, their ancestors or nothing, and push line counts
// and heights to the ends of their ranges, load and run frames without harm.
TEST_F(UIMenuTest, HostileLayoutsLoadAndRun) {
    // The second layout is about references: "m2" uses another menu as its template, "m3" itself,
    // "p" its parent and "r" the name TOP_ROOT. The first and third are about ranges, with line
    // counts at the limits of a 32-bit integer and heights near the limit of a float.
    const char* const layouts[] = {
        "<menu name=\"default_menu\" template_disp_lines=\"-2147483648\" "
        "disp_lines=\"2147483647\" item_height=\"1e38\"/>",
        "<node name=\"t2\"><node name=\"__uimenu_item_list\"><node/><node pos=\"0,nan,0\"/>"
        "</node><node name=\"__uimenu_cursor\"><anim_ctrl name=\"on_active\"/></node></node>"
        "<menu name=\"m\" template_node=\"t2\" disp_lines=\"-2147483648\"><node/>"
        "<text text=\"x\"/><menu name=\"inner\" template_node=\"tpl\"/></menu>"
        "<menu name=\"m2\" template_node=\"m\"/><menu name=\"m3\" template_node=\"m3\">"
        "<node name=\"x\"/></menu><menu copy=\"m\" name=\"c\"/>"
        "<menu name=\"p\" template_node=\"..\"/><menu name=\"r\" template_node=\"TOP_ROOT\"/>",
        "<menu name=\"big\" disp_lines=\"2147483647\" item_height=\"-1e38\">"
        "<node name=\"__uimenu_item_base_list\"/><node name=\"__uimenu_def_add_base_item\"/>"
        "</menu>",
    };
    for (const char* body : layouts) {
        SCOPED_TRACE(body);
        // Replaces the fixture's database, so every layout starts with no nodes or styles from the
        // one before.
        database = std::make_unique<UIDataBase>();
        // A layout may be refused; the test asks only that those which load keep running.
        if (!loadBody(body)) continue;
        // Several frames, because a layout made in one frame is input to the next.
        for (int frame = 0; frame < 3; ++frame) {
            db().handleInputs(1.0f / 60.0f);
            db().animate(1.0f / 60.0f);
            db().updateTransforms();
        }
        for (UINode* n : db().nodes()) {
            if (UIMenu* m = n->asMenu()) {
                // Far beyond both ends of any item list, so cursor and top line have to be limited
                // before update uses them for row positions.
                m->setCursorIndex(2147483647);
                m->setTopLine(-2147483647);
                m->addItem(nullptr);
                m->update(0.0f);
                // Every item is a node of the database, so its node limit also bounds the item
                // count, whatever line count the file asked for.
                EXPECT_LE(m->getItemCount(), static_cast<std::int32_t>(UIDataBase::kMaxNodes));
            }
        }
    }
}

}  // namespace menu_test
}  // namespace vantor
