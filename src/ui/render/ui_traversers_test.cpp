// The whole-tree walks: the pre/post protocol, pruning of hidden and foreign subtrees, the
// delete marks, the flag walks and cloning.
#include "ui/render/ui_traversers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/engine_heaps.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_node.h"

namespace vantor {
namespace trv_test {

// A node that logs what the walks call on it.
class TrvLogNode : public UINode {
public:
    // The node only borrows the log, so the vector must outlive the node and any walk over it.
    TrvLogNode(UIDataBase* database, std::vector<std::string>* log)
        : UINode(database), m_log(log) {}
    void update(float dt) override {
        // std::to_string prints a float with six decimals, so a step of 0.25 is logged as
        // "0.250000". The expected call lists below spell the numbers in that form.
        m_log->push_back("update " + name() + " " + std::to_string(dt));
    }
    void handleInput(float dt, float) override {
        m_log->push_back("input " + name() + " " + std::to_string(dt));
    }
    void updatePrimitive() override { m_log->push_back("prim " + name()); }
    void draw(UIRendererBase*) override { m_log->push_back("draw " + name()); }

private:
    std::vector<std::string>* m_log;
};

// Logs every visit and answers scripted pre-visit results (0 by default) and post-visit
// results (0 by default).
class TrvScriptedTraverser : public UITraverser {
public:
    std::int32_t preVisit(UINode* node) override {
        log.push_back("pre " + node->name());
        // A lookup with find leaves the script unchanged. A node the test did not name answers 0,
        // so a row lists only the nodes that behave differently.
        auto it = pre.find(node->name());
        return it == pre.end() ? 0 : it->second;
    }
    std::int32_t postVisit(UINode* node) override {
        log.push_back("post " + node->name());
        auto it = post.find(node->name());
        return it == post.end() ? 0 : it->second;
    }
    std::map<std::string, std::int32_t> pre, post;
    std::vector<std::string> log;
};

class TrvTest : public ::testing::Test {
protected:
    // A logging node of the database, attached as the last child of parent (when given).
    TrvLogNode* add(const std::string& name, UINode* parent, UIDataBase* database = nullptr) {
        // Without a database argument the node goes into db. Each node sits behind its own
        // unique_ptr, so the raw pointers handed to the tests stay valid when the vector grows.
        m_nodes.push_back(std::make_unique<TrvLogNode>(database ? database : &db, &log));
        TrvLogNode* node = m_nodes.back().get();
        node->setName(name);
        if (parent) node->attachTo(parent, true);
        return node;
    }
    std::vector<std::string> names(const std::vector<UINode*>& nodes) {
        std::vector<std::string> out;
        for (UINode* n : nodes) out.push_back(n->name());
        return out;
    }

    // Declared first, so the heaps exist before both databases are built and go away after them.
    z64test::ScopedEngineHeaps heaps{4u << 20};
    UIDataBase db;
    UIDataBase other;
    std::vector<std::string> log;

private:
    // Declared last, so the nodes are destroyed first, while their databases and the log they
    // point to are still alive.
    std::vector<std::unique_ptr<TrvLogNode>> m_nodes;
};

// root
//   a
//     a1
//     a2
//   b
//     b1
//   c
TEST_F(TrvTest, WalkProtocolTable) {
    struct Case {
        const char* what;
        std::map<std::string, std::int32_t> pre, post;
        std::int32_t result;
        std::vector<std::string> calls;
    };
    // A 2 ends the walk without unwinding. In the row where the post-visit of b1 answers 2,
    // neither "post b" nor "post root" is logged, c is not reached, and traverse returns the 2.
    // The 7 from the root's post-visit comes when nothing is left to walk, so there it is simply
    // the return value.
    const std::vector<Case> cases = {
        {"all 0: pre-order in, post-order out",
         {},
         {},
         0,
         {"pre root", "pre a", "pre a1", "post a1", "pre a2", "post a2", "post a", "pre b",
          "pre b1", "post b1", "post b", "pre c", "post c", "post root"}},
        {"1 skips the children but not the post-visit",
         {{"a", 1}},
         {},
         0,
         {"pre root", "pre a", "post a", "pre b", "pre b1", "post b1", "post b", "pre c", "post c",
          "post root"}},
        {"other values walk the children",
         {{"a", 3}, {"b", -1}},
         {},
         0,
         {"pre root", "pre a", "pre a1", "post a1", "pre a2", "post a2", "post a", "pre b",
          "pre b1", "post b1", "post b", "pre c", "post c", "post root"}},
        {"2 in a pre-visit stops everything at once",
         {{"a1", 2}},
         {},
         2,
         {"pre root", "pre a", "pre a1"}},
        {"2 from a child's post-visit stops its ancestors",
         {},
         {{"b1", 2}},
         2,
         {"pre root", "pre a", "pre a1", "post a1", "pre a2", "post a2", "post a", "pre b",
          "pre b1", "post b1"}},
        {"the root's post-visit is the result",
         {},
         {{"root", 7}},
         7,
         {"pre root", "pre a", "pre a1", "post a1", "pre a2", "post a2", "post a", "pre b",
          "pre b1", "post b1", "post b", "pre c", "post c", "post root"}},
    };
    // One tree serves all the rows. The scripted traverser only reads node names, so no row can
    // affect the next.
    TrvLogNode* root = add("root", nullptr);
    TrvLogNode* a = add("a", root);
    add("a1", a);
    add("a2", a);
    TrvLogNode* b = add("b", root);
    add("b1", b);
    add("c", root);
    for (const Case& c : cases) {
        // A new traverser for each row starts with an empty log and no script left from the row
        // before.
        TrvScriptedTraverser t;
        t.pre = c.pre;
        t.post = c.post;
        EXPECT_EQ(root->traverse(&t), c.result) << c.what;
        EXPECT_EQ(t.log, c.calls) << c.what;
    }
}

// root
//   hidden (visible off)      -> hidden1
//   clear (colour alpha 0)     -> clear1
//   foreign (other database)   -> foreign1 (this database)
//   still (animation and input off) -> still1
//   shown                      -> shown1
TEST_F(TrvTest, HiddenAndForeignSubtreesArePrunedFromTheDatabaseWalks) {
    TrvLogNode* root = add("root", nullptr);
    // add returns the new child, so getParent() reaches the "hidden" node and the switch goes on
    // that one. hidden1 itself stays visible, so its absence from the log shows that the whole
    // subtree is pruned and not just the marked node.
    add("hidden1", add("hidden", root))->getParent()->setVisible(false);
    add("clear1", add("clear", root))->getParent()->color.a = 0;
    // foreign1 belongs to db, so only its foreign parent can keep it out of the walks.
    add("foreign1", add("foreign", root, &other));
    TrvLogNode* still = add("still", root);
    // With both switches off, the animate and input walks leave out this node and still1 below it.
    // The dirty primitive walk ignores the switches, so its row expects "prim still" and "prim
    // still1".
    still->setAnimEnabled(false);
    still->setInputEnabled(false);
    add("still1", still);
    add("shown1", add("shown", root));
    // The walks test the node's own colour, not its world colour.
    root->animColor.a = 0;
    // A walk that tested the world colour would stop at the root here, and the log would stay
    // empty.
    root->updateWorldColor();

    struct Case {
        const char* what;
        std::unique_ptr<UITraverser> traverser;
        std::vector<std::string> calls;
    };
    // A plain array, because unique_ptr makes Case move-only, and a vector filled from a braced
    // list would have to copy its elements.
    Case cases[] = {
        {"animate",
         std::make_unique<TrvAnimate>(&db, 0.25f),
         {"update root 0.250000", "update shown 0.250000", "update shown1 0.250000"}},
        {"input",
         std::make_unique<TrvHandleInputs>(&db, 0.5f),
         {"input root 0.500000", "input shown 0.500000", "input shown1 0.500000"}},
        {"dirty primitives",
         std::make_unique<UIUpdateDirtyPrimTraverser>(&db),
         {"prim root", "prim still", "prim still1", "prim shown", "prim shown1"}},
    };
    for (Case& c : cases) {
        // All nodes write to the one fixture log, so it has to be emptied before each walk.
        log.clear();
        EXPECT_EQ(root->traverse(c.traverser.get()), 0) << c.what;
        EXPECT_EQ(log, c.calls) << c.what;
    }
}

// Records which nodes a renderer is handed, in and out.
class TrvRecordingRenderer : public UIRendererBase {
public:
    TrvRecordingRenderer() : UIRendererBase(nullptr) {}
    // Nothing is drawn. Both overrides only record the node's name, so the log shows the exact
    // order of the calls the renderer gets.
    void visit(UINode* node) override { log.push_back("visit " + node->name()); }
    void postVisit(UINode* node) override { log.push_back("leave " + node->name()); }
    std::vector<std::string> log;
};

// A pruned node gets no visit but is still left: "leave hidden" and "leave foreign" appear without
// a matching "visit". Their children appear in neither form, since the walk never reaches them. A
// renderer's postVisit must therefore cope with a node that its visit was not given.
TEST_F(TrvTest, RendererWalkVisitsDrawnOwnNodesAndLeavesEveryNode) {
    TrvLogNode* root = add("root", nullptr);
    add("hidden1", add("hidden", root))->getParent()->setVisible(false);
    add("foreign1", add("foreign", root, &other));
    TrvLogNode* still = add("still", root);
    // Animation and input play no part in drawing, so this node is expected to be both visited and
    // left.
    still->setAnimEnabled(false);
    still->setInputEnabled(false);
    TrvRecordingRenderer renderer;
    UIRendererTraverser walk(&renderer, &db);
    EXPECT_EQ(root->traverse(&walk), 0);
    const std::vector<std::string> expected = {"visit root",  "leave hidden", "leave foreign",
                                               "visit still", "leave still",  "leave root"};
    EXPECT_EQ(renderer.log, expected);
}

// Unlike the database walks above, this one does not prune. The foreign node is passed over
// without a mark, but deep, which lies below it and belongs to db, is marked.
TEST_F(TrvTest, MarkDeleteFlagMarksOwnNodesOfTheSubtreeOnly) {
    TrvLogNode* root = add("root", nullptr);
    TrvLogNode* a = add("a", root);
    TrvLogNode* a1 = add("a1", a);
    TrvLogNode* foreign = add("foreign", a, &other);
    TrvLogNode* deep = add("deep", foreign);
    a->setVisible(false);  // hidden nodes are marked too
    TrvLogNode* b = add("b", root);
    TrvMarkDeleteFlag mark(&db);
    // The walk starts at a, so root and its other child b lie outside it and must stay unmarked.
    EXPECT_EQ(a->traverse(&mark), 0);
    for (UINode* n :
         {static_cast<UINode*>(a), static_cast<UINode*>(a1), static_cast<UINode*>(deep)})
        EXPECT_NE(n->getFlags() & UI_FLAG_DELETE, 0u) << n->name();
    for (UINode* n :
         {static_cast<UINode*>(root), static_cast<UINode*>(foreign), static_cast<UINode*>(b)})
        EXPECT_EQ(n->getFlags() & UI_FLAG_DELETE, 0u) << n->name();
}

TEST_F(TrvTest, FlagWalksReachEveryNodeButTheException) {
    TrvLogNode* root = add("root", nullptr);
    TrvLogNode* a = add("a", root);
    TrvLogNode* a1 = add("a1", a);
    a1->setVisible(false);
    TrvLogNode* a2 = add("a2", a1, &other);  // below a hidden node, of another database
    TrvLogNode* b = add("b", root);
    const std::vector<UINode*> all = {root, a, a1, a2, b};

    // The mask holds two bits, and both must be set by the one walk. Node b is the exception and
    // must show neither, which also relies on new nodes starting without them.
    UIFlagSetTraverser set(0x20040u, true, b);
    EXPECT_EQ(root->traverse(&set), 0);
    for (UINode* n : all) EXPECT_EQ(n->getFlags() & 0x20040u, n == b ? 0u : 0x20040u) << n->name();

    // The start node as the exception: every descendant changes, the start node does not.
    UIFlagSetTraverser clear(0x40u, false, a);
    EXPECT_EQ(a->traverse(&clear), 0);
    // The first walk set this bit on a, so finding it still there shows that the clearing walk
    // passed a over. Its descendants a1 and a2 have lost the bit.
    EXPECT_EQ(a->getFlags() & 0x40u, 0x40u);
    EXPECT_EQ(a1->getFlags() & 0x40u, 0u);
    EXPECT_EQ(a2->getFlags() & 0x40u, 0u);
    EXPECT_EQ(root->getFlags() & 0x40u, 0x40u);  // outside the walk

    // Clearing drops only the mask bits, wherever any of them is set.
    UIFlagSetTraverser loaded(UI_FLAG_TEXTURE_LOADED, true, nullptr);
    // This adds the loaded bit to a, a1 and a2 only. Root still has 0x20000 from the first walk
    // and b has neither, so the clearing walk meets nodes with both mask bits, with one and with
    // none.
    EXPECT_EQ(a->traverse(&loaded), 0);
    UIClearFlagTraverser clearBits(UI_FLAG_TEXTURE_LOADED | 0x20000u);
    EXPECT_EQ(root->traverse(&clearBits), 0);
    for (UINode* n : all) {
        EXPECT_EQ(n->getFlags() & (UI_FLAG_TEXTURE_LOADED | 0x20000u), 0u) << n->name();
        // The animation bit is outside the mask and was on from the start, so it must survive on
        // every node.
        EXPECT_EQ(n->getFlags() & UI_FLAG_ANIM_ENABLED, UI_FLAG_ANIM_ENABLED) << n->name();
    }
    // a1 was hidden at the start, and none of the flag walks may have made it visible again.
    EXPECT_EQ(a1->getFlags() & UI_FLAG_VISIBLE, 0u);
}

TEST_F(TrvTest, KindWalksLeaveOtherKindsAlone) {
    // Their actions are for texts, images and controllers only.
    TrvLogNode* root = add("root", nullptr);
    // This node has the very name given to the play walk below, so an empty log cannot be put down
    // to a name that was not found.
    add("x1", add("x", root))->getParent()->setVisible(false);
    UIFreeRenderMemTraverser freeMem;
    UIReleaseDirtyImageTraverser release;
    UIRestoreLostImageTraverser restore;
    UIPlayTraverser play("x");
    for (UITraverser* t : std::vector<UITraverser*>{&freeMem, &release, &restore, &play}) {
        EXPECT_EQ(root->traverse(t), 0);
    }
    // An empty log means that none of the four walks called update, handleInput, updatePrimitive
    // or draw on these plain nodes.
    EXPECT_TRUE(log.empty());
}

// source (plain, db) -> s1 (sprite, pos 1,2,3, name "s1") -> s11 (lines)
//                    -> s2 (quads, hidden)
TEST_F(TrvTest, CloneTreeCopiesKindsSettingsAndOrderIntoItsDatabase) {
    // The nodes come from the factory and belong to their database, which destroys them, so the
    // test keeps raw pointers and deletes nothing.
    UINode* source = createUINodeByKind(&db, UI_KIND_NODE);
    UINode* s1 = createUINodeByKind(&db, UI_KIND_SPRITE);
    UINode* s11 = createUINodeByKind(&db, UI_KIND_LINES);
    UINode* s2 = createUINodeByKind(&db, UI_KIND_QUADS);
    ASSERT_TRUE(source && s1 && s11 && s2);
    source->setName("source");
    s1->setName("s1");
    s11->setName("s11");
    s2->setName("s2");
    s1->attachTo(source, true);
    s11->attachTo(s1, true);
    s2->attachTo(source, true);
    s1->position = Vector4{1, 2, 3, 0};
    // A hidden node has to be cloned too. The comparison of flags below then shows that the copy
    // is hidden as well.
    s2->setVisible(false);
    s2->setUserValue(42);

    UINode* parent = createUINodeByKind(&other, UI_KIND_NODE);
    UINode* existing = createUINodeByKind(&other, UI_KIND_NODE);
    ASSERT_TRUE(parent && existing);
    existing->setName("existing");
    // The new parent already has a child, so the test can tell adding from replacing or inserting
    // in front: existing must stay at index 0 and the copy must come at index 1.
    existing->attachTo(parent, true);
    const std::size_t before = other.nodeCount();

    TrvCloneTree clone(&other, parent);
    EXPECT_EQ(source->traverse(&clone), 0);
    UINode* copy = clone.cloneRoot;
    ASSERT_NE(copy, nullptr);
    // Four copies are made, of source, s1, s11 and s2, and all of them in other. The count of db
    // stays at its own four nodes.
    EXPECT_EQ(other.nodeCount(), before + 4);
    EXPECT_EQ(db.nodeCount(), 4u);
    EXPECT_EQ(copy->getParent(), parent);
    EXPECT_EQ(parent->getChildAt(0), existing);
    EXPECT_EQ(parent->getChildAt(1), copy);
    ASSERT_EQ(copy->getChildCount(), 2);
    UINode* c1 = copy->getChildAt(0);
    UINode* c2 = copy->getChildAt(1);
    ASSERT_EQ(c1->getChildCount(), 1);
    UINode* c11 = c1->getChildAt(0);
    const std::vector<std::pair<UINode*, UINode*>> pairs = {
        {copy, source}, {c1, s1}, {c11, s11}, {c2, s2}};
    // Each copy must be a different object in the other database, yet agree with its source in
    // kind, name and flags.
    for (const auto& [made, from] : pairs) {
        EXPECT_NE(made, from);
        EXPECT_EQ(made->getDatabase(), &other) << from->name();
        EXPECT_EQ(made->getKind(), from->getKind()) << from->name();
        EXPECT_EQ(made->name(), from->name());
        EXPECT_EQ(made->getFlags(), from->getFlags()) << from->name();
    }
    EXPECT_EQ(c1->position.z, 3.0f);
    EXPECT_EQ(c2->getUserValue(), 42);
    EXPECT_EQ(c11->getChildCount(), 0);
    // The source is untouched.
    EXPECT_EQ(source->getParent(), nullptr);
    EXPECT_EQ(source->getChildCount(), 2);

    // Without a new parent the copy stays unattached.
    TrvCloneTree loose(&other, nullptr);
    // The walk starts at s1, which has a parent in the source tree. The copy must not take that
    // parent over.
    s1->traverse(&loose);
    ASSERT_NE(loose.cloneRoot, nullptr);
    EXPECT_EQ(loose.cloneRoot->getParent(), nullptr);
    EXPECT_EQ(loose.cloneRoot->getChildCount(), 1);
    // The second clone adds copies of s1 and s11, so the total is 4 + 2 = 6 above the starting
    // count.
    EXPECT_EQ(other.nodeCount(), before + 6);
}

// A node whose kind the factory does not know.
class TrvStrangeNode : public UINode {
public:
    using UINode::UINode;
    std::int32_t getKind() const override { return 99; }
};

TEST_F(TrvTest, CloneSkipsASubtreeWhoseKindCannotBeMade) {
    UINode* source = createUINodeByKind(&db, UI_KIND_NODE);
    // This node lives on the stack and was not made by the factory, so db does not own it, and the
    // test has to unhook it before it goes out of scope.
    TrvStrangeNode strange(&db);
    UINode* below = createUINodeByKind(&db, UI_KIND_SPRITE);
    UINode* after = createUINodeByKind(&db, UI_KIND_LINES);
    ASSERT_TRUE(source && below && after);
    strange.attachTo(source, true);
    // The factory could make this sprite. It is missing from the copy only because its parent
    // could not be made, which shows that the subtree is dropped as a whole and not hung on some
    // other node.
    below->attachTo(&strange, true);
    after->attachTo(source, true);
    TrvCloneTree clone(&other, nullptr);
    // A kind that cannot be made does not show in the result, which is 0 as for a full clone. A
    // caller that needs a complete copy has to compare the trees.
    EXPECT_EQ(source->traverse(&clone), 0);
    ASSERT_NE(clone.cloneRoot, nullptr);
    ASSERT_EQ(clone.cloneRoot->getChildCount(), 1);
    EXPECT_EQ(clone.cloneRoot->getChildAt(0)->getKind(), UI_KIND_LINES);
    // Two copies exist, of source and of after. The walk went on to the next sibling once it had
    // skipped the strange node.
    EXPECT_EQ(other.nodeCount(), 2u);
    strange.detach();  // the database destroys only what it made
    // The strange node dies at the end of this scope. Moving below back under source keeps it from
    // being left with a dead parent when the database is torn down.
    below->attachTo(source, true);
}

}  // namespace trv_test
}  // namespace vantor
