// Tests of the UI node: creation, look-up, structure, walks, transforms, colours and cull modes.
#include "ui/node/ui_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/engine_heaps.h"
#include "ui/database/ui_database.h"
#include "ui/render/ui_traversers.h"

namespace vantor {
namespace {

// A node answering a chosen kind number.
template <std::int32_t K>
class UINodeTestKind : public UINode {
public:
    explicit UINodeTestKind(UIDataBase* database) : UINode(database) {}
    // The number is fixed at compile time, so a test can mix kinds in one tree without using the
    // real node classes.
    std::int32_t getKind() const override { return K; }
};

// A node whose stored hash can be forced to another name's.
class UINodeTestHashed : public UINode {
public:
    explicit UINodeTestHashed(UIDataBase* database) : UINode(database) {}
    // Changes the hash but not the string. It has to come after setName(), which computes the hash
    // anew.
    void forceHash(std::uint32_t hash) { m_nameHash = hash; }
};

class UINodeTest : public ::testing::Test {
protected:
    template <class T = UINode>
    T* make(const char* name, UINode* parent) {
        // The database owns the node, so tests never delete what they make. A null parent leaves
        // it detached; otherwise it becomes the last child, which makes the order of the calls the
        // order of the siblings.
        T* node = UINode::createNode<T>(&db);
        node->setName(name);
        if (parent != nullptr) node->attachTo(parent, true);
        return node;
    }

    // Declared before the database so that the heaps are destroyed after it, when its nodes are
    // gone.
    z64test::ScopedEngineHeaps heaps;
    UIDataBase db;
};

// ---- Creation --------------------------------------------------------------------------------

TEST_F(UINodeTest, CreateRegistersADetachedNodeWithDefaults) {
    const std::size_t before = db.nodeCount();
    UINode* node = UINode::create(&db);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(db.nodeCount(), before + 1);
    EXPECT_EQ(node->getDatabase(), &db);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getName(), "none");
    // A new node shows the name "none" but stores 0 as its hash; the hash is computed when
    // setName() is called.
    EXPECT_EQ(node->getNameHash(), 0u);
    EXPECT_EQ(node->getFlags(), 7u);
    EXPECT_EQ(node->getKind(), UI_KIND_NODE);
    for (int i = 0; i < 16; ++i) {
        // The diagonal of a 4x4 matrix lies at 0, 5, 10 and 15, which are the multiples of 5.
        const float identity = (i % 5 == 0) ? 1.0f : 0.0f;
        EXPECT_EQ(node->getLocalMatrix().m[i], identity);
        EXPECT_EQ(node->getWorldMatrix().m[i], identity);
    }
    node->setName("n");
    EXPECT_EQ(node->getNameHash(), uiNameHash("n"));
}

TEST(UINodeCreationTest, WithoutAHeapTheRuntimeMemoryIsUsedAndFreed) {
    // This test uses no fixture, so no engine heap exists here. The database has not been cleared
    // with a root either, so the created node is the only one counted.
    UIDataBase database;
    UINode* node = UINode::create(&database);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(database.nodeCount(), 1u);
    // The database frees it (the sanitiser build checks the memory goes back where it came from).
}

// ---- Hash ------------------------------------------------------------------------------------

TEST(UINodeHashTest, FnvWithSignedBytes) {
    struct Case {
        const char* name;
        std::uint32_t hash;
    };
    // The hash is 32-bit FNV-1a: XOR with the byte, then multiply by 0x01000193. Bytes from 0x80
    // up are sign-extended first, so 0xFF flips all 32 bits: 0x811C9DC5 becomes 0x7EE3623A, and
    // the product is 0xF9F3A14E. Plain ASCII names hash the same either way.
    const Case cases[] = {
        {"", 0x811C9DC5u},
        {"a", 0xE40C292Cu},
        {"root", 0x20FD0E45u},
        {"\xE3\x81\x82", 0xE2065CB1u},  // unsigned bytes would give 0xE02C1BB1
        {"\xFF", 0xF9F3A14Eu},          // unsigned: 0x7A0B824E
        {"x\x80y", 0x366ADB34u},        // unsigned: 0xC93EE434
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uiNameHash(c.name), c.hash) << c.name;
        EXPECT_EQ(uiNameHash(std::string(c.name)), c.hash) << c.name;
    }
}

// ---- Look-up ---------------------------------------------------------------------------------

class UINodeLookupTest : public UINodeTest {
protected:
    void SetUp() override {
        // The layout tree is separate from the database root. Under root come a, b and the node
        // with the empty name; a holds b and x; b holds a and an inner root, which holds deep. The
        // names a, b and root repeat on purpose, so that the search order shows, and x and the
        // lower a have kind 13.
        db.clear(true);
        top = db.getRoot();
        root = make("root", nullptr);
        a = make("a", root);
        ab = make("b", a);
        ax = make<UINodeTestKind<13>>("x", a);
        b = make("b", root);
        ba = make<UINodeTestKind<13>>("a", b);
        empty = make("", root);
        inner = make("root", b);
        deep = make("deep", inner);
    }
    // Plain pointers into the database, which owns the nodes; they are valid until it is cleared
    // or destroyed.
    UINode *top, *root, *a, *ab, *ax, *b, *ba, *empty, *inner, *deep;
};

TEST_F(UINodeLookupTest, PathTable) {
    ASSERT_NE(top, nullptr);
    struct Case {
        const char* what;
        UINode* start;
        const char* path;
        std::int32_t kind;
        UINode* expected;
    };
    // A name is searched in pre-order through the whole subtree, start node included, and each
    // further component starts from the node just found. For "a/../b" the steps are a, back to
    // root, then the first b below it, which is a's. Kind -1 accepts every kind; another value
    // filters the last component, but not ".", ".." or TOP_ROOT.
    const Case cases[] = {
        {"empty path on a node named empty", empty, "", -1, empty},
        {"empty path looks through the subtree", root, "", -1, empty},
        {"pre-order: a's b before root's b", root, "a/../b", -1, ab},
        {"a plain name, start node first", root, "root", -1, root},
        {"a plain name in pre-order", root, "b", -1, ab},
        {"dot", a, ".", -1, a},
        {"dot ignores the kind", a, ".", 13, a},
        {"dot dot", ax, "..", -1, a},
        {"dot dot of a root", root, "..", -1, nullptr},
        {"star is the start node", root, "*", -1, root},
        {"star with a kind", root, "*", 13, ax},
        {"star with a kind below a", root, "a/*", 13, ax},
        {"kind on the last component only", root, "*/x", 13, ax},
        {"kind on the last component rejects", root, "*/x", 0, nullptr},
        {"dot dot ignores the kind", ax, "..", 13, a},
        {"TOP_ROOT is the database root", deep, "TOP_ROOT", 13, top},
        {"a name whose first match has another kind", root, "a", 13, ba},
        {"kind filter rejects", root, "a/b", 13, nullptr},
        {"ROOT from the layout root", root, "ROOT", -1, nullptr},
        {"ROOT is the nearest ancestor named root", deep, "ROOT", -1, inner},
        {"ROOT from below", ab, "ROOT/b", -1, ab},
        {"missing", root, "nothing", -1, nullptr},
        {"empty middle component", root, "a//b", -1, nullptr},
        {"a step that fails ends the look-up", root, "zz/b", -1, nullptr},
        {"a longer path", root, "a/b/../x", -1, ax},
    };
    for (const Case& c : cases) {
        // A filtered search goes on past nodes of the wrong kind: "a" with kind 13 passes the
        // first a and returns the one under b.
        EXPECT_EQ(c.start->findNode(c.path, c.kind), c.expected) << c.what;
    }
    EXPECT_EQ(root->findNode(nullptr), nullptr);
}

TEST_F(UINodeLookupTest, HashEqualityNeverDecidesAlone) {
    auto* liar = make<UINodeTestHashed>("q", root);
    // From here the node is called "q" but carries the hash of "p", so one of the two comparisons
    // fails for either name.
    liar->forceHash(uiNameHash("p"));
    EXPECT_EQ(root->findNode("p"), nullptr);
    EXPECT_EQ(root->findDescendant("p", uiNameHash("p"), -1, false), nullptr);
    // A wrong hash for the right string does not match either: the hash is compared first.
    EXPECT_EQ(root->findDescendant("q", uiNameHash("q"), -1, false), nullptr);
    // A special name with a wrong hash is an ordinary name.
    UINode* dotted = make(".", b);
    // The new node is really named ".", but its stored hash is not 1234, so the search as an
    // ordinary name finds nothing.
    EXPECT_EQ(root->findDescendant(".", 1234u, -1, false), nullptr);
    EXPECT_EQ(root->findDescendant(".", uiNameHash("."), -1, false), root);
    // The last argument turns the special names off, so "." is searched like any other name and
    // finds the node called that.
    EXPECT_EQ(root->findDescendant(".", uiNameHash("."), -1, true), dotted);
}

TEST_F(UINodeLookupTest, Ancestors) {
    EXPECT_EQ(deep->findAncestorByName("root"), inner);
    // The search starts at the parent: inner is itself named "root", yet the outer one is
    // returned.
    EXPECT_EQ(inner->findAncestorByName("root"), root);
    EXPECT_EQ(root->findAncestorByName("root"), nullptr);
    EXPECT_EQ(deep->findAncestorByKind(13), nullptr);
    UINode* below = make("below", ba);
    EXPECT_EQ(below->findAncestorByKind(13), ba);
    // The parent ba has kind 13 and is passed over; its parent b is the nearest node of kind 0.
    EXPECT_EQ(below->findAncestorByKind(0), b);
    // The path starts at the top of the tree with a slash. Note that the layout reader finds
    // nothing for a copy path written with a leading slash.
    EXPECT_EQ(deep->getPath(), "/root/b/root/deep");
    EXPECT_EQ(root->getPath(), "/root");
}

// ---- Structure -------------------------------------------------------------------------------

std::string uiNodeChildNames(const UINode* parent) {
    std::string names;
    for (const UINode* c = parent->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        names += c->getName();
        // The backward links agree with the forward ones.
        const UINode* back = c->getPreviousSibling();
        // Faulty links add a "!" or "?" to the result, so comparing the names also checks the
        // backward links and the parents.
        if (back != nullptr && back->getNextSibling() != c) names += "!";
        if (c->getParent() != parent) names += "?";
    }
    return names;
}

TEST_F(UINodeTest, AttachInsertDetach) {
    UINode* p = make("p", nullptr);
    UINode* a = make("a", nullptr);
    UINode* b = make("b", nullptr);
    UINode* c = make("c", nullptr);
    a->attachTo(p, true);   // no children yet: first
    b->attachTo(p, false);  // first
    c->attachTo(p, true);   // last
    // The flag chooses the end of the list: a comes first into an empty list, b goes before it and
    // c behind it.
    EXPECT_EQ(uiNodeChildNames(p), "bac");
    EXPECT_EQ(p->getChildCount(), 3);
    EXPECT_EQ(p->getChildAt(0), b);
    EXPECT_EQ(p->getChildAt(2), c);
    EXPECT_EQ(p->getChildAt(3), nullptr);
    EXPECT_EQ(p->getChildAt(-1), nullptr);
    EXPECT_EQ(a->getChildAt(0), nullptr);
    EXPECT_EQ(c->getSiblingIndex(), 2);
    // A node without a parent has no place among siblings, which is reported as -1.
    EXPECT_EQ(p->getSiblingIndex(), -1);

    // Moves a node within its own parent. It is taken out of its old place first, so b behind c
    // turns "bac" into "acb".
    b->insertAfter(c);
    EXPECT_EQ(uiNodeChildNames(p), "acb");
    c->insertAfter(b);
    EXPECT_EQ(uiNodeChildNames(p), "abc");
    a->insertAfter(a);  // not another sibling: nothing moves
    UINode* stranger = make("s", nullptr);
    // The two nodes do not share a parent, so the call leaves the order alone instead of moving a
    // to another tree.
    a->insertAfter(stranger);
    EXPECT_EQ(uiNodeChildNames(p), "abc");

    UINode* grandchild = make("g", b);
    b->detach();
    EXPECT_EQ(uiNodeChildNames(p), "ac");
    EXPECT_EQ(b->getParent(), nullptr);
    // Detaching takes the whole subtree along; only the link to the old parent is cut.
    EXPECT_EQ(b->getFirstChild(), grandchild);
    a->detach();
    EXPECT_EQ(uiNodeChildNames(p), "c");
    // When the first child leaves, the parent must point to the next one, and that one must lose
    // its backward link.
    EXPECT_EQ(p->getFirstChild(), c);
    EXPECT_EQ(c->getPreviousSibling(), nullptr);

    // Re-attaching moves the node; a null parent leaves it detached.
    c->attachTo(b, true);
    EXPECT_EQ(p->getFirstChild(), nullptr);
    EXPECT_EQ(uiNodeChildNames(b), "gc");
    c->attachTo(nullptr, true);
    EXPECT_EQ(uiNodeChildNames(b), "g");
    EXPECT_EQ(c->getParent(), nullptr);
}

// ---- Walks -----------------------------------------------------------------------------------

class UINodeScriptedTraverser : public UITraverser {
public:
    std::int32_t preVisit(UINode* node) override {
        log += "<" + node->getName();
        // The visit is logged before the result is chosen, so a node that ends the walk still
        // appears in the log. Nodes other than the named one answer 0.
        return node->getName() == preName ? preResult : 0;
    }
    std::int32_t postVisit(UINode* node) override {
        log += ">" + node->getName();
        return node->getName() == postName ? postResult : 0;
    }
    std::string preName, postName;
    std::int32_t preResult = 0, postResult = 0;
    std::string log;
};

TEST_F(UINodeTest, TraverseProtocol) {
    UINode* r = make("r", nullptr);
    UINode* a = make("a", r);
    make("x", a);
    make("b", r);
    struct Case {
        const char* preName;
        std::int32_t preResult;
        const char* postName;
        std::int32_t postResult;
        const char* log;
        std::int32_t result;
    };
    // From preVisit, 1 skips the children but still calls postVisit, and the walk goes on. 2 ends
    // the walk at once and is returned, without postVisit for the nodes still open. 3 behaves like
    // 0. From postVisit, 2 also ends the walk, and a 5 from the last node becomes the result.
    const Case cases[] = {
        {"", 0, "", 0, "<r<a<x>x>a<b>b>r", 0},  {"a", 1, "", 0, "<r<a>a<b>b>r", 0},
        {"a", 3, "", 0, "<r<a<x>x>a<b>b>r", 0}, {"a", 2, "", 0, "<r<a", 2},
        {"x", 2, "", 0, "<r<a<x", 2},           {"", 0, "x", 2, "<r<a<x>x", 2},
        {"", 0, "r", 5, "<r<a<x>x>a<b>b>r", 5}, {"r", 1, "", 0, "<r>r", 0},
    };
    for (const Case& c : cases) {
        // A new traverser for each case, because the log keeps growing.
        UINodeScriptedTraverser t;
        t.preName = c.preName;
        t.preResult = c.preResult;
        t.postName = c.postName;
        t.postResult = c.postResult;
        EXPECT_EQ(r->traverse(&t), c.result) << c.log;
        EXPECT_EQ(t.log, c.log);
    }
}

// ---- Transforms ------------------------------------------------------------------------------

void uiNodeExpectMatrix(const Matrix4& m, const std::vector<float>& expected, const char* what) {
    // Elements run row by row with the translation at 12 to 14. The tolerance covers the rounding
    // of sine and cosine.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], expected[i], 1e-4f) << what << " [" << i << "]";
}

TEST_F(UINodeTest, LocalMatrixWithAndWithoutPivot) {
    UINode* n = make("n", nullptr);
    n->position = Vector4{6, 20, 0, 0};
    n->positionOffset = Vector4{4, 0, 0, 0};
    n->rotation = Vector4{0, 0, 1.0f, 0};
    // Offsets add to position and rotation, while the factor multiplies the scale: 6 + 4 = 10, 1.0
    // + 0.5707964 is a quarter turn, and the scale is (2, 3, 1). The turn takes row (2, 0, 0) to
    // (0, 2, 0) and row (0, 3, 0) to (-3, 0, 0).
    n->rotationOffset = Vector4{0, 0, 1.5707964f - 1.0f, 0};
    n->scale = Vector4{1, 3, 1, 0};
    n->scaleFactor = Vector4{2, 1, 1, 0};
    // Writing the fields does not touch the matrix; it changes when it is computed again.
    n->updateLocalMatrix();
    // Rows: scale x rotation by 90 degrees about z, translation last.
    uiNodeExpectMatrix(n->getLocalMatrix(), {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1},
                       "no pivot");

    n->pivotPos = Vector4{100, 50, 0, 0};
    // Scale and rotation alone take (100, 50) to (-150, 200). To land on (110, 70), the
    // translation must be 110 + 150 = 260 and 70 - 200 = -130.
    n->setFlagBits(UI_FLAG_PIVOT_ENABLE, true);
    n->updateLocalMatrix();
    // The pivot maps to itself plus the position: (100, 50) -> (110, 70).
    uiNodeExpectMatrix(n->getLocalMatrix(), {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 1, 0, 260, -130, 0, 1},
                       "pivot");
    // With w = 1 the translation takes part in the product.
    const Vector4 moved = n->getLocalMatrix().transform(Vector4{100, 50, 0, 1});
    EXPECT_NEAR(moved.x, 110.0f, 1e-3f);
    EXPECT_NEAR(moved.y, 70.0f, 1e-3f);
}

TEST_F(UINodeTest, PosRatioNeedsAnImageAncestorAndNoPivot) {
    UINode* n = make("n", nullptr);
    n->position = Vector4{5, 6, 0, 0};
    n->setPosRatio(0.5f, 0.25f);
    n->updateLocalMatrix();
    // No image above: the ratio adds nothing.
    EXPECT_EQ(n->getLocalMatrix().m[12], 5.0f);
    EXPECT_EQ(n->getLocalMatrix().m[13], 6.0f);
    float x = 0, y = 0;
    // The ratio stays stored and can be read back although it did not enter the matrix.
    n->getPosRatio(x, y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.25f);
}

TEST_F(UINodeTest, ParentRotationCancel) {
    UINode* p = make("p", nullptr);
    p->position = Vector4{100, 0, 0, 0};
    p->rotation = Vector4{0, 0, 1.5707964f, 0};
    p->scale = Vector4{2, 2, 1, 0};
    UINode* c = make("c", p);
    c->position = Vector4{10, 0, 0, 0};
    // This also computes the local matrices from the fields, parent before child. The child's 10
    // is scaled to 20 and turned onto the y axis, then moved by 100, giving (100, 20).
    p->updateWorldTransform(false);
    // Without cancelling, the child turns with the parent.
    uiNodeExpectMatrix(c->getWorldMatrix(), {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 100, 20, 0, 1},
                       "inherits rotation");
    // The flag affects only the axes. The position still goes through the parent's rotation, so
    // the node does not jump when the flag is set.
    c->setFlagBits(UI_FLAG_PARENT_ROT_CANCEL, true);
    p->updateWorldTransform(false);
    // Same place, parent's scale, no rotation.
    uiNodeExpectMatrix(c->getWorldMatrix(), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 100, 20, 0, 1},
                       "cancelled");
    const Vector4 s = c->getWorldScale();
    EXPECT_NEAR(s.x, 2.0f, 1e-5f);
    // Scale and position come back with w = 0, like the node's own vectors.
    EXPECT_EQ(s.w, 0.0f);
    const Vector4 wp = c->getWorldPosition();
    EXPECT_NEAR(wp.y, 20.0f, 1e-4f);
    EXPECT_EQ(wp.w, 0.0f);

    // The child's own rotation stays.
    c->rotation = Vector4{0, 0, 1.5707964f, 0};
    p->updateWorldTransform(false);
    uiNodeExpectMatrix(c->getWorldMatrix(), {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 100, 20, 0, 1},
                       "own rotation");
}

TEST_F(UINodeTest, IdentityShortcutsSkipTheProduct) {
    // A negative zero survives a copy but not a product with the identity (-0 + 0 is +0), so
    // the sign of m[2] (-sin of the y angle, -0 for no rotation) tells which way was taken.
    UINode* p = make("p", nullptr);
    UINode* c = make("c", p);
    c->position = Vector4{3, 0, 0, 0};
    p->updateWorldTransform(false);
    // Checks the premise first: without a -0 in the local matrix the sign test below would say
    // nothing.
    ASSERT_TRUE(std::signbit(c->getLocalMatrix().m[2]));
    EXPECT_TRUE(std::signbit(c->getWorldMatrix().m[2])) << "parent identity: world = local";

    // The child's matrix now is the identity although its m[2] is -0. The comparison must
    // therefore go by value, where -0 equals 0; comparing bytes would miss it.
    c->position = Vector4{0, 0, 0, 0};
    p->position = Vector4{5, 0, 0, 0};
    p->updateWorldTransform(false);
    ASSERT_TRUE(std::signbit(p->getWorldMatrix().m[2]));
    EXPECT_TRUE(std::signbit(c->getWorldMatrix().m[2])) << "local identity: world = parent";
    EXPECT_EQ(c->getWorldMatrix().m[12], 5.0f);

    // Neither is the identity: the product.
    p->scale = Vector4{2, 1, 1, 0};
    c->position = Vector4{3, 0, 0, 0};
    p->updateWorldTransform(false);
    // The child's 3 is scaled by 2 and moved by 5: 3 * 2 + 5 = 11.
    EXPECT_EQ(c->getWorldMatrix().m[12], 11.0f);
    EXPECT_FALSE(std::signbit(c->getWorldMatrix().m[2]));
}

TEST_F(UINodeTest, UndrawnNodesKeepTheirWorldMatrixUnlessForced) {
    UINode* p = make("p", nullptr);
    UINode* c = make("c", p);
    UINode* g = make("g", c);
    c->position = Vector4{1, 0, 0, 0};
    p->updateWorldTransform(false);
    // g has no offset of its own, so its x shows what it inherits from c.
    EXPECT_EQ(g->getWorldMatrix().m[12], 1.0f);

    c->color.a = 0;
    c->position = Vector4{2, 0, 0, 0};
    p->updateWorldTransform(false);
    // An alpha of 0 stops the update at the node itself: c keeps its old matrix too, although its
    // position is now 2, and g is not reached.
    EXPECT_EQ(c->getWorldMatrix().m[12], 1.0f);
    EXPECT_EQ(g->getWorldMatrix().m[12], 1.0f);

    c->color.a = 255;
    c->setVisible(false);
    p->updateWorldTransform(false);
    EXPECT_EQ(g->getWorldMatrix().m[12], 1.0f);

    // Forcing goes through invisible nodes as well, so the position set earlier arrives at both.
    p->updateWorldTransform(true);
    EXPECT_EQ(c->getWorldMatrix().m[12], 2.0f);
    EXPECT_EQ(g->getWorldMatrix().m[12], 2.0f);
}

TEST_F(UINodeTest, WorldColourTruncates) {
    UINode* p = make("p", nullptr);
    UINode* c = make("c", p);
    UINode* hidden = make("h", c);
    UINode* below = make("b", hidden);
    p->color = UIColor{200, 100, 50, 255};
    p->animColor = UIColor{128, 255, 1, 254};
    c->color = UIColor{255, 254, 255, 128};
    hidden->setVisible(false);
    below->color = UIColor{0, 0, 0, 0};
    // World colour is the node's colour times its animation colour times the parent's world
    // colour, each product divided by 255 and cut to a whole number before the next.
    p->updateWorldColor();
    // 200 * 128 / 255 = 100.39, 50 * 1 / 255 = 0.19, 255 * 254 / 255 = 254.
    const UIColor& pw = p->getWorldColor();
    EXPECT_EQ(pw.r, 100);
    EXPECT_EQ(pw.g, 100);
    EXPECT_EQ(pw.b, 0);
    EXPECT_EQ(pw.a, 254);
    // 100 * 254 / 255 = 99.6 -> 99; 254 * 128 / 255 = 127.5 -> 127.
    const UIColor& cw = c->getWorldColor();
    EXPECT_EQ(cw.r, 100);
    EXPECT_EQ(cw.g, 99);
    EXPECT_EQ(cw.b, 0);
    EXPECT_EQ(cw.a, 127);
    // The hidden node gets its colour, its children are not visited.
    EXPECT_EQ(hidden->getWorldColor().g, 99);
    // The alpha of 0 set above never arrives; the world colour still has its initial 255. This
    // differs from the transform update, where the hidden node itself is left out as well.
    EXPECT_EQ(below->getWorldColor().a, 255);
}

TEST_F(UINodeTest, EffectiveCullMode) {
    UINode* r = make("r", nullptr);
    UINode* cw = make("cw", r);
    UINode* inherit = make("i", cw);
    UINode* plain = make("p", r);
    UINode* hidden = make("h", r);
    UINode* underHidden = make("u", hidden);
    cw->cullMode = 2;
    hidden->color.a = 0;
    underHidden->cullMode = 3;
    // Mode 0 means "take the parent's", and at the top it resolves to 1. The results exist only
    // after this call, so a changed mode needs another one.
    r->updateCullMode();
    EXPECT_EQ(r->getEffectiveCullMode(), 1);
    EXPECT_EQ(cw->getEffectiveCullMode(), 2);
    EXPECT_EQ(inherit->getEffectiveCullMode(), 2);
    EXPECT_EQ(plain->getEffectiveCullMode(), 1);
    EXPECT_EQ(hidden->getEffectiveCullMode(), 0);
    // The zero alpha of its parent ends the walk there, so not even the node's own mode of 3 comes
    // through.
    EXPECT_EQ(underHidden->getEffectiveCullMode(), 0);
    r->cullMode = 3;
    r->updateCullMode();
    EXPECT_EQ(plain->getEffectiveCullMode(), 3);
}

TEST_F(UINodeTest, CopyFromTakesTheSettingsNotTheAnimationState) {
    UINode* s = make("source", nullptr);
    s->position = Vector4{1, 2, 3, 4};
    s->rotation = Vector4{0.5f, 0, 0, 0};
    s->scale = Vector4{2, 2, 2, 0};
    s->positionOffset = Vector4{9, 9, 9, 9};
    s->animColor = UIColor{1, 2, 3, 4};
    s->color = UIColor{10, 20, 30, 40};
    // Added to the default 7 this gives 0x37, which the copy must carry over exactly.
    s->setFlagBits(0x30, true);
    s->setUserValue(77);
    s->setPosRatio(0.5f, 0.75f);
    s->cullMode = 2;
    s->pivotPos = Vector4{5, 6, 0, 0};
    s->alphaMaskMode = 1;
    s->stencilMaskMode = 2;
    UINode* d = make("dest", nullptr);
    // Copies the settings onto an existing node. The offset and animation colour set above must
    // stay behind, so that a template caught in mid-animation does not pass on its current state.
    d->applyTemplate(s);
    // The name and its hash are overwritten too, so a node that is to keep its own name must be
    // given it again afterwards.
    EXPECT_EQ(d->getName(), "source");
    EXPECT_EQ(d->getNameHash(), uiNameHash("source"));
    // The vector is copied whole, including w.
    EXPECT_EQ(d->position.w, 4.0f);
    EXPECT_EQ(d->rotation.x, 0.5f);
    EXPECT_EQ(d->scale.z, 2.0f);
    EXPECT_EQ(d->positionOffset.x, 0.0f);
    EXPECT_EQ(d->animColor.r, 255);
    EXPECT_EQ(d->color.g, 20);
    EXPECT_EQ(d->getFlags(), 0x37u);
    EXPECT_EQ(d->getUserValue(), 77);
    float x = 0, y = 0;
    d->getPosRatio(x, y);
    EXPECT_EQ(y, 0.75f);
    EXPECT_EQ(d->getCullMode(), 2);
    EXPECT_EQ(d->pivotPos.y, 6.0f);
    EXPECT_EQ(d->alphaMaskMode, 1);
    EXPECT_EQ(d->stencilMaskMode, 2);
}

}  // namespace
}  // namespace vantor
