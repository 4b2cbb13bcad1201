// Engine nodes: sibling-list edits and world matrices up the parent chain.
#include "scene/node/engine_node.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::VNNode;

// Checks child lists and world matrices on small trees built from stack nodes. The helper walks
// one node's children in sibling order and returns them, so a test can compare the whole order
// after an edit instead of single links. It also expects each child it meets to point back to the
// walked node, which catches a move that updates the list but not the parent. The edit tests run
// it on both trees involved, since a move must repair the list a node leaves as well as the one it
// joins.
std::vector<const VNNode*> engineNodeChildren(const VNNode& node) {
    std::vector<const VNNode*> out;
    for (const VNNode* c = node.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        out.push_back(c);
        EXPECT_EQ(c->getParent(), &node);
    }
    return out;
}

// Puts the offset in elements 12 to 14, the same elements the world-matrix test reads back.
Matrix4 engineNodeTranslation(float x, float y, float z) {
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

TEST(EngineNode, ConstructionAndNames) {
    VNNode plain;
    VNNode named("bone_L");
    EXPECT_EQ(plain.getName(), "");
    EXPECT_EQ(named.getName(), "bone_L");
    named.setName("hand");
    EXPECT_EQ(named.getName(), "hand");
    for (int i = 0; i < 16; ++i) {
        // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so a new node must start with
        // two identity matrices.
        const float id = (i % 5 == 0) ? 1.0f : 0.0f;
        EXPECT_EQ(plain.getLocalMatrix().m[i], id);
        EXPECT_EQ(plain.getWorldMatrix().m[i], id);
    }
    EXPECT_EQ(plain.getParent(), nullptr);
    EXPECT_EQ(plain.getFirstChild(), nullptr);
    EXPECT_EQ(plain.getLastChild(), nullptr);
    vantor::VNEffectNode effect("fx");
    EXPECT_EQ(effect.owner, nullptr);
    EXPECT_EQ(effect.attachment, nullptr);
    EXPECT_EQ(effect.nodeIndex, 0);
    EXPECT_EQ(effect.getName(), "fx");
}

TEST(EngineNode, InsertFirstAppendAndInsertAfterOrderChildren) {
    VNNode parent;
    VNNode a;
    VNNode b;
    VNNode c;
    VNNode d;
    EXPECT_EQ(parent.append(&a), 0);  // first child when empty
    EXPECT_EQ(parent.append(&b), 0);
    EXPECT_EQ(parent.insertFirst(&c), 0);
    EXPECT_EQ(engineNodeChildren(parent), (std::vector<const VNNode*>{&c, &a, &b}));
    EXPECT_EQ(parent.getLastChild(), &b);
    EXPECT_EQ(parent.insertAfter(&a, &d), 0);
    EXPECT_EQ(engineNodeChildren(parent), (std::vector<const VNNode*>{&c, &a, &d, &b}));
    // Re-linking a child of the same parent moves it.
    EXPECT_EQ(parent.insertAfter(&b, &c), 0);
    EXPECT_EQ(engineNodeChildren(parent), (std::vector<const VNNode*>{&a, &d, &b, &c}));
    EXPECT_EQ(parent.append(&a), 0);
    EXPECT_EQ(engineNodeChildren(parent), (std::vector<const VNNode*>{&d, &b, &c, &a}));
    // A node used as its own reference must succeed and stay put: unlinking it first would lose
    // the position it is to be placed after.
    EXPECT_EQ(parent.insertAfter(&b, &b), 0);
    EXPECT_EQ(engineNodeChildren(parent), (std::vector<const VNNode*>{&d, &b, &c, &a}));
}

TEST(EngineNode, InsertAfterAReferenceOfAnotherParentChangesNothing) {
    VNNode p1;
    VNNode p2;
    VNNode x;
    VNNode y;
    VNNode z;
    p1.append(&x);
    p2.append(&y);
    p2.append(&z);
    // y belongs to p2, so p1 refuses with 5, and z must still be linked under p2 afterwards.
    EXPECT_EQ(p1.insertAfter(&y, &z), 5);
    // Here the node to insert is already p1's own child; the foreign reference alone is enough for
    // the refusal.
    EXPECT_EQ(p1.insertAfter(&y, &x), 5);
    VNNode loose;
    // A reference with no parent at all is refused in the same way.
    EXPECT_EQ(p1.insertAfter(&loose, &z), 5);
    EXPECT_EQ(engineNodeChildren(p1), (std::vector<const VNNode*>{&x}));
    EXPECT_EQ(engineNodeChildren(p2), (std::vector<const VNNode*>{&y, &z}));
    EXPECT_EQ(loose.getParent(), nullptr);
}

TEST(EngineNode, AppendMovesAChildOfAnotherNode) {
    VNNode oldParent;
    VNNode newParent;
    VNNode a;
    VNNode b;
    VNNode c;
    oldParent.append(&a);
    oldParent.append(&b);
    oldParent.append(&c);
    // b leaves from the middle, so the old list has to join a to c, and b's own link to c must be
    // cleared.
    newParent.append(&b);
    EXPECT_EQ(engineNodeChildren(oldParent), (std::vector<const VNNode*>{&a, &c}));
    EXPECT_EQ(engineNodeChildren(newParent), (std::vector<const VNNode*>{&b}));
    EXPECT_EQ(b.getNextSibling(), nullptr);
    // Taking the first child makes c the old parent's new head.
    newParent.insertFirst(&a);
    EXPECT_EQ(engineNodeChildren(oldParent), (std::vector<const VNNode*>{&c}));
    EXPECT_EQ(engineNodeChildren(newParent), (std::vector<const VNNode*>{&a, &b}));
}

TEST(EngineNode, RemoveChildAndDetach) {
    VNNode p;
    VNNode other;
    VNNode a;
    VNNode b;
    VNNode c;
    VNNode stranger;
    p.append(&a);
    p.append(&b);
    p.append(&c);
    other.append(&stranger);
    // Not a child: false, and neither node's links change.
    EXPECT_FALSE(p.removeChild(&stranger));
    EXPECT_EQ(stranger.getParent(), &other);
    EXPECT_EQ(engineNodeChildren(p), (std::vector<const VNNode*>{&a, &b, &c}));
    EXPECT_EQ(engineNodeChildren(other), (std::vector<const VNNode*>{&stranger}));

    EXPECT_TRUE(p.removeChild(&b));
    EXPECT_EQ(b.getParent(), nullptr);
    EXPECT_EQ(b.getNextSibling(), nullptr);
    EXPECT_EQ(engineNodeChildren(p), (std::vector<const VNNode*>{&a, &c}));
    // b has had no parent since the first removal, so a second one reports false.
    EXPECT_FALSE(p.removeChild(&b));
    EXPECT_TRUE(a.detach());
    EXPECT_EQ(engineNodeChildren(p), (std::vector<const VNNode*>{&c}));
    // c is the only child left, so its removal must also reset the parent's first-child link.
    EXPECT_TRUE(c.detach());
    EXPECT_EQ(p.getFirstChild(), nullptr);
    EXPECT_FALSE(p.detach());  // a root
}

TEST(EngineNode, WorldMatrixUpdatesTheParentChainOnly) {
    VNNode grandparent;
    VNNode parent;
    VNNode child;
    VNNode sibling;
    VNNode nephew;
    grandparent.append(&parent);
    grandparent.append(&sibling);
    parent.append(&child);
    sibling.append(&nephew);
    grandparent.setLocalMatrix(engineNodeTranslation(1, 0, 0));
    // A quarter turn about z: x onto y.
    parent.setLocalMatrix(Matrix4{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 10, 0, 1}});
    child.setLocalMatrix(engineNodeTranslation(2, 0, 0));
    // These offsets are far from zero so that an unwanted update of this branch would show in the
    // zero checks below.
    sibling.setLocalMatrix(engineNodeTranslation(50, 50, 50));
    nephew.setLocalMatrix(engineNodeTranslation(60, 60, 60));

    // One call on the leaf refreshes grandparent, parent and child; no separate update of the
    // ancestors is needed.
    child.updateWorldMatrix();
    // child at (2, 0, 0) -> turned onto (0, 2, 0) + (0, 10, 0) -> + (1, 0, 0).
    const Matrix4& w = child.getWorldMatrix();
    EXPECT_EQ(w.m[12], 1.0f);
    EXPECT_EQ(w.m[13], 12.0f);
    EXPECT_EQ(w.m[14], 0.0f);
    EXPECT_EQ(w.m[1], 1.0f);  // the parent's turn carried down
    // The parent's own offset (0, 10, 0) plus the grandparent's (1, 0, 0) gives (1, 10, 0).
    EXPECT_EQ(parent.getWorldMatrix().m[12], 1.0f);
    EXPECT_EQ(parent.getWorldMatrix().m[13], 10.0f);
    EXPECT_EQ(grandparent.getWorldMatrix().m[12], 1.0f);
    // Siblings and their children keep the identity.
    EXPECT_EQ(sibling.getWorldMatrix().m[12], 0.0f);
    EXPECT_EQ(nephew.getWorldMatrix().m[12], 0.0f);

    // Updating a parent leaves its children as they were.
    grandparent.setLocalMatrix(engineNodeTranslation(-5, 0, 0));
    // The parent's x becomes 0 + -5 = -5, while the child keeps its earlier 1 until it is updated
    // itself.
    parent.updateWorldMatrix();
    EXPECT_EQ(parent.getWorldMatrix().m[12], -5.0f);
    EXPECT_EQ(child.getWorldMatrix().m[12], 1.0f);
}

}  // namespace
