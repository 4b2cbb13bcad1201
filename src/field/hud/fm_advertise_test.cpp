// The HUD element base: the single-node switch (rule A) as one table, and an element's own
// layout made, drawn and released, with and without one, a borrowed layout left to its owner.
#include "field/hud/fm_advertise.h"

#include <gtest/gtest.h>

#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"

namespace fm_advertise_test {
namespace {

// An element over one node, switched by rule A.
class OneNode : public FMAdvertise {
public:
    explicit OneNode(vantor::UINode* n) : node(n) {}
    void setEnabled(bool on, bool force) override { setEnabledOnNode(node, on, force); }
    using FMIElement::setEnabled;
    vantor::UINode* node;
};

TEST(AdvertiseTest, RuleAShowsANodeOnlyWhileOnOrWhenForced) {
    struct Case {
        const char* name;
        bool flagBefore;
        bool nodeVisibleBefore;
        bool on;
        bool force;
        bool flagAfter;
        bool nodeVisibleAfter;
    };
    const Case cases[] = {
        {"on while off: only the flag", false, false, true, false, true, false},
        {"on again while on: the node shows", true, false, true, false, true, true},
        {"off while on: the node hides", true, true, false, false, false, false},
        {"off while off: nothing", false, true, false, false, false, true},
        {"forced on while off", false, false, true, true, true, true},
        {"forced off while off", false, true, false, true, false, false},
    };
    vantor::UIDataBase layout;
    layout.clear(true);
    vantor::UINode* node = vantor::UINode::create(&layout);
    ASSERT_NE(node, nullptr);
    node->attachTo(layout.getRoot(), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneNode element(node);
        element.enabled = c.flagBefore ? 1 : 0;
        node->setVisible(c.nodeVisibleBefore);
        element.setEnabled(c.on, c.force);
        EXPECT_EQ(element.isEnabled(), c.flagAfter);
        EXPECT_EQ(node->isVisible(), c.nodeVisibleAfter);
    }
    // Without a node only the flag moves, forced or not.
    OneNode bare(nullptr);
    bare.setEnabled(false, true);
    EXPECT_FALSE(bare.isEnabled());
    bare.setEnabled(true, false);
    EXPECT_TRUE(bare.isEnabled());
}

TEST(AdvertiseTest, AnOwnLayoutIsMadeClearedDrawnAndReleasedABorrowedOneIsOnlyForgotten) {
    FMAdvertise element;
    EXPECT_FALSE(element.hasLayout());
    EXPECT_TRUE(element.drawLayout()) << "nothing to draw";
    element.releaseLayout();  // nothing to release
    EXPECT_FALSE(element.hasLayout());

    element.createLayout();
    ASSERT_TRUE(element.hasLayout());
    ASSERT_NE(element.layout->getRoot(), nullptr) << "cleared with a root";
    EXPECT_TRUE(element.drawLayout());
    element.createLayout();  // the first one goes
    ASSERT_TRUE(element.hasLayout());
    element.releaseLayout();
    EXPECT_FALSE(element.hasLayout());

    vantor::UIDataBase owned;
    owned.clear(true);
    {
        FMAdvertise borrower(&owned);
        EXPECT_TRUE(borrower.hasLayout());
        EXPECT_TRUE(borrower.drawLayout());
    }
    // The borrower's end left the layout whole.
    EXPECT_NE(owned.getRoot(), nullptr);
}

}  // namespace
}  // namespace fm_advertise_test
