// Child text nodes under a node of a loaded layout: their place among the children, the name a
// path look-up finds, the database that owns them, and parents that give nothing.
#include "ui/node/child_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace {

using vantor::UIDataBase;
using vantor::UINode;
using vantor::UIText;

class ChildTextTest : public vantor::testing::UILayoutTest {
protected:
    // A layout whose node "info" already has two children.
    void loadInfoLayout(UIDataBase& db) {
        writeLayout("uil_child_text.xml",
                    "<root><node name=\"info\"><node name=\"a\"/><node name=\"b\"/></node>"
                    "<node name=\"other\"/></root>");
        ASSERT_TRUE(db.load(layoutPath("uil_child_text.xml").c_str()));
        info = db.getRoot()->findNode("info");
        ASSERT_NE(info, nullptr);
    }
    static std::vector<std::string> childNames(const UINode* parent) {
        std::vector<std::string> names;
        for (const UINode* c = parent->getFirstChild(); c != nullptr; c = c->getNextSibling())
            names.push_back(c->name());
        return names;
    }

    UINode* info = nullptr;
};

TEST_F(ChildTextTest, TheLastFlagPlacesTheNodesAtTheEndOrTheFront) {
    struct Case {
        bool last;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, {"a", "b", "x1", "x2"}},
        {false, {"x2", "x1", "a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last ? "last" : "first");
        UIDataBase db;
        loadInfoLayout(db);
        if (HasFatalFailure()) return;
        const std::size_t before = db.nodeCount();
        UIText* x1 = createChildText(info, "x1", c.last);
        UIText* x2 = createChildText(info, "x2", c.last);
        ASSERT_NE(x1, nullptr);
        ASSERT_NE(x2, nullptr);
        EXPECT_EQ(childNames(info), c.expected);
        for (UIText* t : {x1, x2}) {
            EXPECT_EQ(t->getParent(), info);
            EXPECT_EQ(t->getKind(), vantor::UI_KIND_TEXT);
            EXPECT_EQ(t->getDatabase(), &db);
            EXPECT_EQ(t->getFirstChild(), nullptr);
        }
        // Both are in the layout's node list (the layout releases them with its other nodes).
        EXPECT_EQ(db.nodeCount(), before + 2);
        const std::vector<UINode*> listed = db.nodes();
        EXPECT_NE(std::find(listed.begin(), listed.end(), x1), listed.end());
        EXPECT_NE(std::find(listed.begin(), listed.end(), x2), listed.end());
        // The sibling left alone keeps its place.
        EXPECT_EQ(childNames(db.getRoot()), (std::vector<std::string>{"info", "other"}));
    }
}

TEST_F(ChildTextTest, TheNameIsFoundByAPathLookUpFromTheParent) {
    UIDataBase db;
    loadInfoLayout(db);
    if (HasFatalFailure()) return;
    UIText* line = createChildText(info, "parent", true);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getName(), "parent");
    EXPECT_EQ(line->getNameHash(), vantor::uiNameHash("parent"));
    EXPECT_EQ(info->findNode("parent"), line);
    EXPECT_EQ(info->findNode("parent", vantor::UI_KIND_TEXT), line);
    EXPECT_EQ(UINode::findText(db.getRoot(), "info/parent"), line);
    // Not below another node.
    EXPECT_EQ(db.getRoot()->findNode("other/parent"), nullptr);
}

TEST_F(ChildTextTest, NoParentOrNoDatabaseGivesNullAndAddsNothing) {
    EXPECT_EQ(createChildText(nullptr, "x", true), nullptr);

    // A node outside any layout: no database to make the text node in.
    UINode* loose = UINode::createNode<UINode>(nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(createChildText(loose, "x", false), nullptr);
    EXPECT_EQ(loose->getFirstChild(), nullptr);
    UINode::destroy(loose);
}

}  // namespace
