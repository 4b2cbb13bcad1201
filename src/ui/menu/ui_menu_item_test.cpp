// Menu items and the row walkers: text recolouring with the cancel flag, the active and
// inactive controllers, "on_move", and the embedded cursor parts.
#include "ui/menu/ui_menu_item.h"

#include <gtest/gtest.h>

#include <string>

#include "system/files/files_test_support.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace vantor {
namespace menu_item_test {

// "move": x 0 -> 100 over 1 s.
const char* const kMenuItemTestAnims =
    "<root><anim name=\"move\"><curve attr=\"pos\">"
    "<key time=\"0\" value=\"0,0,0\"/><key time=\"1\" value=\"100,0,0\"/></curve></anim></root>";

// Fixture for walkers run by hand: a test loads a small layout, fetches nodes and controllers by
// path, and calls traverse itself, so nothing moves between two steps unless the test updates a
// controller.
class UIMenuItemWalkerTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is tested here
        // before a file is written into a half-prepared setup.
        if (HasFatalFailure()) return;
        writeHost("Saves/ui/uia_menu_item.xml", files_test::bytesOf(kMenuItemTestAnims));
    }
    // The load_anim command stands ahead of the body, whose controllers bind "move" by name. The
    // layout file is overwritten by each call.
    bool loadBody(UIDataBase& db, const std::string& body) {
        writeLayout("uil_menu_item.xml",
                    "<root><command load_anim=\"Saves/ui/uia_menu_item.xml\"/>" + body + "</root>");
        return db.load(layoutPath("uil_menu_item.xml").c_str());
    }
    static UINode* node(UIDataBase& db, const char* path) { return db.getRoot()->findNode(path); }
    // Uses EXPECT because ASSERT needs a function returning void. A missing controller is
    // therefore reported but still returned as null, and callers must check it before use.
    static UIAnimCtrl* ctrl(UIDataBase& db, const char* path) {
        UIAnimCtrl* c = db.findAnimCtrl(path);
        EXPECT_NE(c, nullptr) << path;
        return c;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the tables cover the
    // whole test.
    jtext_test::ScopedAsciiFontTables tables;
};

TEST_F(UIMenuItemWalkerTest, ItemKindAndColourSetDefaults) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db, "<menu_item name=\"it\"/>"));
    UINode* n = node(db, "it");
    ASSERT_NE(n, nullptr);
    UIMenuItem* item = n->asMenuItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getKind(), UI_KIND_MENU_ITEM);
    // word() packs red into the lowest byte and alpha into the highest, so the decided grey
    // 192,192,192,255 reads 0xFFC0C0C0 and a default colour is opaque white.
    EXPECT_EQ(item->normal.fontColor.word(), 0xFFFFFFFFu);
    EXPECT_EQ(item->selected.boldColor.word(), 0xFFFFFFFFu);
    EXPECT_EQ(item->decided.fontColor.word(), 0xFFC0C0C0u);
    EXPECT_EQ(item->inactive.boldColor.word(), 0xFF808080u);
    EXPECT_EQ(item->inactive.boldSize, 0.0f);

    // Four different components make the byte order visible: 1 ends up lowest and 4, the alpha, on
    // top.
    const UIMenuColorSet one(UIColor{1, 2, 3, 4});
    EXPECT_EQ(one.fontColor.word(), 0x04030201u);
    EXPECT_EQ(one.boldColor.word(), 0x04030201u);
    EXPECT_EQ(one.boldSize, 0.0f);
}

TEST_F(UIMenuItemWalkerTest, TextColoursFollowTheRowUnlessCancelled) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<menu_item name=\"row\"><node name=\"n\"><text name=\"a\" text=\"a\"/>"
                         "<text name=\"keep\" text=\"b\" menu_item_color_cancel=\"true\"/>"
                         "</node><text name=\"b\" text=\"b\"/></menu_item>"));
    UINode* row = node(db, "row");
    ASSERT_NE(row, nullptr);
    JText* a = UINode::findJText(row, "a");
    JText* b = UINode::findJText(row, "b");
    JText* keep = UINode::findJText(row, "keep");
    ASSERT_TRUE(a != nullptr && b != nullptr && keep != nullptr);
    // Read before any walk, so the later comparison needs no assumption about the colour a text
    // starts with.
    const std::uint32_t kept = keep->getColor();

    ChangeTextFontInfoTraverser initial;
    EXPECT_EQ(initial.fontColor.word(), 0xFFFFFFFFu);
    EXPECT_EQ(initial.boldColor.word(), 0xFFFFFFFFu);

    // Two colours in turn show that a second walk replaces the result of the first and that the
    // cancel flag holds on every walk.
    for (const UIColor c : {UIColor{10, 20, 30, 40}, UIColor{128, 128, 128, 255}}) {
        // The bold colour differs from the font colour, so a walker that mixed up the two would
        // fail the checks below.
        ChangeTextFontInfoTraverser walker(UIMenuColorSet(c, UIColor{1, 1, 1, 1}, 2.0f));
        row->traverse(&walker);
        EXPECT_EQ(a->getColor(), c.word());
        EXPECT_EQ(b->getColor(), c.word());
        EXPECT_EQ(keep->getColor(), kept);
    }
    // Spelled out once as a literal: 128 is 0x80 in each colour byte, under the alpha 0xFF.
    EXPECT_EQ(a->getColor(), 0xFF808080u);
}

// A row with an "on_active" and an "on_inactive" controller, each driving its own node, and
// controllers whose names only begin like them.
TEST_F(UIMenuItemWalkerTest, ActiveWalkerPlaysOneAndStopsTheOther) {
    struct Case {
        const char* what;
        bool loop;  // of both controllers
    };
    // Both modes are needed because stopping always resets the time, but only a looping controller
    // moves its node back with it.
    for (const Case& c : {Case{"looping", true}, Case{"one-shot", false}}) {
        SCOPED_TRACE(c.what);
        const std::string loop = c.loop ? "true" : "false";
        // A new database for each case, so that no playing state or node offset is carried over
        // from the previous one.
        UIDataBase db;
        ASSERT_TRUE(loadBody(
            db,
            "<menu_item name=\"row\"><node name=\"x\"/><node name=\"y\"/><node name=\"z\"/>"
            "<anim_ctrl name=\"on_active\" loop=\"" +
                loop +
                "\"><bind_node node=\"x\" anim=\"move\"/></anim_ctrl>"
                "<anim_ctrl name=\"on_inactive\" loop=\"" +
                loop +
                "\"><bind_node node=\"y\" anim=\"move\"/></anim_ctrl>"
                "<anim_ctrl name=\"on_active_\"><bind_node node=\"z\" anim=\"move\"/>"
                "</anim_ctrl><anim_ctrl name=\"on_inactiv\"/></menu_item>"));
        UINode* row = node(db, "row");
        UIAnimCtrl* on = ctrl(db, "row/on_active");
        UIAnimCtrl* off = ctrl(db, "row/on_inactive");
        // "on_active_" extends a real name and "on_inactiv" is cut short of one, so a comparison
        // over only the shorter length would wrongly take either.
        UIAnimCtrl* longer = ctrl(db, "row/on_active_");
        UIAnimCtrl* shorter = ctrl(db, "row/on_inactiv");
        ASSERT_TRUE(row && on && off && longer && shorter);

        // Let "on_inactive" run half way, then activate the row.
        off->play(true);
        // Half of the one-second curve from 0 to 100 puts "y" at x 50, an offset that tells a
        // re-applied start pose from an untouched one.
        off->update(0.5f);
        ASSERT_FLOAT_EQ(node(db, "row/y")->positionOffset.x, 50.0f);
        ItemActiveTraverser active(true);
        row->traverse(&active);
        EXPECT_TRUE(on->isPlaying());
        EXPECT_FALSE(off->isPlaying());
        EXPECT_EQ(off->time, 0.0f);  // rewound
        // Only a looping controller shows its rewound time.
        EXPECT_FLOAT_EQ(node(db, "row/y")->positionOffset.x, c.loop ? 0.0f : 50.0f);
        EXPECT_FALSE(longer->isPlaying());
        EXPECT_FALSE(shorter->isPlaying());

        // A quarter of the curve gives x 25, the value a one-shot controller leaves on "x" when it
        // is stopped below.
        on->update(0.25f);
        ASSERT_FLOAT_EQ(node(db, "row/x")->positionOffset.x, 25.0f);
        ItemActiveTraverser inactive(false);
        row->traverse(&inactive);
        EXPECT_FALSE(on->isPlaying());
        EXPECT_EQ(on->time, 0.0f);
        // The same rule in the other direction: the looping controller returns "x" to 0, while the
        // one-shot has its time at 0 and "x" still at 25.
        EXPECT_FLOAT_EQ(node(db, "row/x")->positionOffset.x, c.loop ? 0.0f : 25.0f);
        EXPECT_TRUE(off->isPlaying());
        EXPECT_FALSE(longer->isPlaying());
        EXPECT_FALSE(shorter->isPlaying());

        // A controller of a longer name that plays is not stopped either.
        longer->play(true);
        row->traverse(&active);
        EXPECT_TRUE(longer->isPlaying());
        // "longer" was started but never updated, so its node stays at the start of the curve.
        EXPECT_FLOAT_EQ(node(db, "row/z")->positionOffset.x, 0.0f);
    }
}

// Bind paths start at the node that holds the controller: "../x" from "row" is "m/x", just as
// plain "x" in the previous test is "row/x".
TEST_F(UIMenuItemWalkerTest, MoveWalkerPlaysOnlyOnMove) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<node name=\"m\"><node name=\"x\"/><menu_item name=\"row\">"
                         "<anim_ctrl name=\"on_move\"><bind_node node=\"../x\" anim=\"move\"/>"
                         "</anim_ctrl></menu_item><anim_ctrl name=\"on_active\"/>"
                         "<anim_ctrl name=\"on_move2\"/></node>"));
    UIAnimCtrl* move = ctrl(db, "m/row/on_move");
    UIAnimCtrl* active = ctrl(db, "m/on_active");
    UIAnimCtrl* other = ctrl(db, "m/on_move2");
    ASSERT_TRUE(move && active && other);
    OnMoveTraverser walker;
    // The walk starts at "m", not at the row, so it also passes the two controllers beside the row
    // that must stay still.
    node(db, "m")->traverse(&walker);
    EXPECT_TRUE(move->isPlaying());
    EXPECT_FALSE(active->isPlaying());
    EXPECT_FALSE(other->isPlaying());
}

TEST_F(UIMenuItemWalkerTest, EmbeddedCursorPartsFollowShowAndInactive) {
    UIDataBase db;
    ASSERT_TRUE(loadBody(db,
                         "<menu_item name=\"row\"><node name=\"__uimenu_cursor_active\"/>"
                         "<node name=\"c\"><node name=\"__uimenu_cursor_inactive\"/></node>"
                         "<node name=\"__uimenu_cursor_active_x\"/></menu_item>"
                         "<menu_item name=\"plain\"><node name=\"p\" visible=\"false\"/>"
                         "<node name=\"q\"/></menu_item>"));
    UINode* row = node(db, "row");
    // The active part is a direct child and the inactive one lies a level deeper under "c", so
    // both depths are covered. The "_x" node only begins like a part name.
    UINode* act = node(db, "row/__uimenu_cursor_active");
    UINode* inact = node(db, "row/c/__uimenu_cursor_inactive");
    UINode* other = node(db, "row/__uimenu_cursor_active_x");
    ASSERT_TRUE(row && act && inact && other);

    struct Case {
        // Expected values follow one rule: the active part shows when show is set and inactive is
        // clear, the inactive part when both are set.
        bool show, inactive, activeShown, inactiveShown;
    };
    const Case cases[] = {
        {true, false, true, false},
        {true, true, false, true},
        {false, false, false, false},
        {false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.show << c.inactive);
        // Each part starts in the opposite of its expected state, so a walker that did nothing
        // would fail in every case.
        act->setVisible(!c.activeShown);
        inact->setVisible(!c.inactiveShown);
        VisibleEmbedCursorTraverser walker(c.show, c.inactive);
        row->traverse(&walker);
        EXPECT_EQ(act->isVisible(), c.activeShown);
        EXPECT_EQ(inact->isVisible(), c.inactiveShown);
        EXPECT_TRUE(other->isVisible());
        EXPECT_TRUE(row->isVisible());
    }

    // In a row without cursor parts the walker must leave visibility alone: "p" stays hidden with
    // show set, and "q" stays visible with it clear.
    UINode* plain = node(db, "plain");
    for (const bool show : {false, true}) {
        VisibleEmbedCursorTraverser walker(show, false);
        plain->traverse(&walker);
        EXPECT_TRUE(plain->isVisible());
        EXPECT_FALSE(node(db, "plain/p")->isVisible());
        EXPECT_TRUE(node(db, "plain/q")->isVisible());
    }
    const VisibleEmbedCursorTraverser fresh;
    EXPECT_FALSE(fresh.show);
    EXPECT_FALSE(fresh.inactive);
}

}  // namespace menu_item_test
}  // namespace vantor
