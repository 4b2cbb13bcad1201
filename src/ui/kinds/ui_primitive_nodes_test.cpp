// Sprite, quads and lines nodes: where their primitives come from, how the node's world alpha,
// colour and matrix reach the draw, and that layouts give them only the node attributes.
#include "ui/kinds/ui_primitive_nodes.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_test_support.h"
#include "testing/failing_allocator.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_enums.h"
#include "ui/render/ui_traversers.h"

namespace vantor {
namespace {

using prim2d_test::Prim2DTest;

// Gives each primitive something to draw: a rectangle, one quad, one line.
void uiPrimTestFill(UINode* node) {
    // Each as-method returns null for a foreign kind, so one branch at most runs. The primitive is
    // used unchecked: call this only on nodes whose primitive was allocated.
    if (UISprite* s = node->asSprite()) {
        s->getPrimitive()->setRect(0.0f, 0.0f, 0.0f, 8.0f, 8.0f);
    } else if (UIQuads* q = node->asQuads()) {
        // The count comes first because it makes quad 0 exist; the next call then fills it. The
        // line branch follows the same order.
        q->getPrimitive()->setQuadCount(1, nullptr);
        q->getPrimitive()->setQuadPosSize(0, 0.0f, 0.0f, 0.0f, 8.0f, 8.0f);
    } else if (UILines* l = node->asLines()) {
        l->getPrimitive()->setLineCount(1);
        const float a[3] = {0.0f, 0.0f, 0.0f};
        const float b[3] = {8.0f, 8.0f, 0.0f};
        l->getPrimitive()->setLine(0, a, b);
    }
}

// Returns the base class pointer so that the tests can treat the three kinds alike. Null means
// either a node of another kind or a node whose primitive could not be allocated.
VNPrimBase2D* uiPrimTestPrimitiveOf(UINode* node) {
    if (UISprite* s = node->asSprite()) return s->getPrimitive();
    if (UIQuads* q = node->asQuads()) return q->getPrimitive();
    if (UILines* l = node->asLines()) return l->getPrimitive();
    return nullptr;
}

class UIPrimitiveNodeTest : public Prim2DTest {
protected:
    void SetUp() override {
        Prim2DTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // checked here before anything builds on the base setup.
        if (HasFatalFailure()) return;
        makeRoleShaders();
    }
};

// The order matters: ParentTintReachesSpritesAndQuadsNotLines creates its children in this order
// and takes index 0 as the sprite, 1 as the quads and 2 as the lines.
constexpr std::int32_t kUIPrimNodeKinds[] = {UI_KIND_SPRITE, UI_KIND_QUADS, UI_KIND_LINES};

TEST_F(UIPrimitiveNodeTest, NodeAndPrimitiveComeFromTheDefaultHeap) {
    // Taken once before the loop and compared once after it, so a node or primitive left behind by
    // one of the three kinds shows up as a higher count.
    const std::int32_t blocksBefore = heaps.defaultHeap().getBlockCount();
    for (std::int32_t kind : kUIPrimNodeKinds) {
        UINode* node = createUINodeByKind(nullptr, kind);
        ASSERT_NE(node, nullptr) << kind;
        EXPECT_TRUE(heaps.defaultHeap().owns(node)) << kind;
        EXPECT_TRUE(heaps.defaultHeap().owns(uiPrimTestPrimitiveOf(node))) << kind;
        UINode::destroy(node);
    }
    EXPECT_EQ(heaps.defaultHeap().getBlockCount(), blocksBefore);
}

// A primitive the heap refuses leaves the node without one: it draws nothing and is destroyed
// cleanly.
TEST_F(UIPrimitiveNodeTest, ARefusedPrimitiveDrawsNothing) {
    // Remembers the default heap when constructed and puts it back when destroyed, also when an
    // ASSERT leaves the test early. It must therefore be constructed before the failing heap is
    // installed.
    struct RestoreDefaultHeap {
        mgfx::IMemoryAllocator* previous = heapForType(HEAP_DEFAULT);
        ~RestoreDefaultHeap() { setHeapForType(HEAP_DEFAULT, previous); }
    };
    for (std::int32_t kind : kUIPrimNodeKinds) {
        // A new allocator for each kind starts the request numbering again at 0. It is declared
        // before the guard, so the guard is destroyed first and the default heap no longer points
        // at the allocator when it goes away.
        z64test::FailingAllocator failing(1);  // the node is request 0, its primitive 1
        RestoreDefaultHeap restore;
        setHeapForType(HEAP_DEFAULT, &failing);
        UINode* node = createUINodeByKind(nullptr, kind);
        ASSERT_NE(node, nullptr) << kind;
        EXPECT_EQ(uiPrimTestPrimitiveOf(node), nullptr) << kind;
        // Shows that the node itself was served by this allocator under the object tag, so the
        // null primitive comes from the second request and not from another heap.
        EXPECT_GT(failing.getTagUsedSize(mgfx::ALLOC_TAG_OBJECT), 0u) << kind;
        node->updateWorldColor();
        UIRendererBase renderer(device);
        clearAll();
        // The draw has to return at its null check, before it would set the vertex colour through
        // the missing primitive.
        node->draw(&renderer);
        EXPECT_EQ(drawCount(), 0u) << kind;
        UINode::destroy(node);
        // Checked while the failing allocator is still the default heap: the node's block must
        // have come back to it, and destroying the null primitive must not have upset the count.
        EXPECT_EQ(failing.live(), 0) << kind;
    }
}

// Only the world alpha decides: the node's own alpha or its animation alpha at 0 stops the draw,
// whatever the primitive holds.
TEST_F(UIPrimitiveNodeTest, WorldAlphaZeroIssuesNoDraw) {
    struct Case {
        std::uint8_t alpha;
        std::uint8_t animAlpha;
        bool draws;
    };
    // The two middle cases put 0 in one alpha each, showing that either one alone stops the draw.
    // The last case uses the smallest alpha above 0, which must still draw.
    const Case cases[] = {{255, 255, true}, {0, 255, false}, {255, 0, false}, {1, 255, true}};
    UIRendererBase renderer(device);
    for (std::int32_t kind : kUIPrimNodeKinds) {
        for (const Case& c : cases) {
            // Each case gets its own node, so no colour or primitive state carries over from the
            // case before.
            UINode* node = createUINodeByKind(nullptr, kind);
            ASSERT_NE(node, nullptr);
            // Without content a missing draw would prove nothing; with it, only the alpha can
            // explain a count of 0.
            uiPrimTestFill(node);
            node->color.a = c.alpha;
            node->animColor.a = c.animAlpha;
            // The draw reads the world colour, not these two fields, so they have to be combined
            // into it first.
            node->updateWorldColor();
            clearAll();
            node->draw(&renderer);
            EXPECT_EQ(drawCount(), c.draws ? 1u : 0u)
                << uiNodeKindName(kind) << " alpha " << int{c.alpha} << " anim "
                << int{c.animAlpha};
            UINode::destroy(node);
        }
    }
}

// Under a red, moved parent: sprite and quads take the world colour as vertex colour, lines keep
// theirs; all three take the world matrix.
TEST_F(UIPrimitiveNodeTest, ParentTintReachesSpritesAndQuadsNotLines) {
    UINode* parent = UINode::create(nullptr);
    ASSERT_NE(parent, nullptr);
    // Opaque red packs to 0xFF0000FF, the word expected below for the sprite and the quads: alpha
    // sits in the top byte and red in the lowest.
    parent->color = UIColor{255, 0, 0, 255};
    parent->position = Vector4{100.0f, 50.0f, 0.0f, 0.0f};
    std::vector<UINode*> children;
    for (std::int32_t kind : kUIPrimNodeKinds) {
        UINode* node = createUINodeByKind(nullptr, kind);
        ASSERT_NE(node, nullptr);
        uiPrimTestFill(node);
        node->attachTo(parent, true);
        children.push_back(node);
    }
    // Index 2 is the lines node, from the order of kUIPrimNodeKinds.
    VNPrimLines2D* lines = children[2]->asLines()->getPrimitive();
    // Opaque green differs from the parent's red, so a tint that reached the lines would change
    // the uploaded word.
    lines->setLineColor(0, 0xFF00FF00u);
    // Both updates are called on the parent alone and have to reach the attached children. They
    // must run before the draws, which copy the world matrix and read the world colour.
    parent->updateWorldTransform(true);
    parent->updateWorldColor();

    UIRendererBase renderer(device);
    clearAll();
    for (UINode* node : children) node->draw(&renderer);
    // One draw per child: each primitive holds a single rectangle, quad or line, and the parent
    // itself is never drawn here.
    EXPECT_EQ(drawCount(), 3u);

    struct Expect {
        const char* what;
        UINode* node;
        std::uint32_t color;
    };
    const Expect expects[] = {
        {"sprite", children[0], 0xFF0000FFu},
        {"quads", children[1], 0xFF0000FFu},
        {"lines", children[2], 0xFF00FF00u},
    };
    for (const Expect& e : expects) {
        VNPrimBase2D* prim = uiPrimTestPrimitiveOf(e.node);
        // The vertices are read back from the device side, so this checks what the draw handed
        // over and not just what the primitive was told.
        const std::vector<VNPrim2DVertex> uploaded = deviceVerticesOf(*prim);
        ASSERT_FALSE(uploaded.empty()) << e.what;
        // Only the vertices in use are compared; the buffer contents past them are not part of the
        // expectation.
        for (std::size_t i = 0; i < prim->getUsedCount(); ++i)
            EXPECT_EQ(uploaded[i].color, e.color) << e.what << " vertex " << i;
        // Elements 12 and 13 hold the x and y translation, here the parent's 100 and 50 since the
        // children were given no position. Element 0 is the x scale, still 1.
        EXPECT_EQ(prim->worldMatrix[12], 100.0f) << e.what;
        EXPECT_EQ(prim->worldMatrix[13], 50.0f) << e.what;
        EXPECT_EQ(prim->worldMatrix[0], 1.0f) << e.what;
    }
    for (UINode* node : children) UINode::destroy(node);
    UINode::destroy(parent);
}

// Attributes of other kinds on these elements change neither the node nor the primitive: the
// node reads exactly what a plain node reads from its own attributes.
TEST_F(UIPrimitiveNodeTest, LayoutsGiveOnlyTheNodeAttributes) {
    const char* kNodeAttributes =
        R"(name="p" pos="10,20,0.5" color="255,128,0,200" cull="cw" visible="false")";
    // The leading spaces inside both raw strings separate the attributes once the pieces are
    // joined; without them the element would not parse.
    const char* kExtraAttributes =
        R"( texture="a.dds" rect="0,0,64,64" style="button" blend="add" alpha_blend="sub")"
        R"( size="5,5" width="64" line_count="3" quad_count="2" text="hello" uv="0,0,1,1")";
    UIDataBase database;
    for (std::int32_t kind : kUIPrimNodeKinds) {
        const std::string name = uiNodeKindName(kind);
        // The element is named after the kind, while the reference below is a plain node with the
        // same node attributes and none of the extras.
        const std::string withExtras = "<" + name + " " + kNodeAttributes + kExtraAttributes + "/>";
        const std::string plainOnly = std::string("<node ") + kNodeAttributes + "/>";
        tinyxml2::XMLDocument extraDoc;
        tinyxml2::XMLDocument plainDoc;
        ASSERT_EQ(extraDoc.Parse(withExtras.c_str()), tinyxml2::XML_SUCCESS);
        ASSERT_EQ(plainDoc.Parse(plainOnly.c_str()), tinyxml2::XML_SUCCESS);

        // The node is created from the same name that was written as the element; the getKind
        // check below confirms that the name leads back to the kind.
        UINode* node = createUINodeByKindName(&database, name.c_str());
        UINode* plain = UINode::create(&database);
        ASSERT_NE(node, nullptr) << name;
        ASSERT_NE(plain, nullptr);
        ASSERT_TRUE(node->readXml(&database, extraDoc.RootElement())) << name;
        ASSERT_TRUE(plain->readXml(&database, plainDoc.RootElement()));

        EXPECT_EQ(node->getKind(), kind);
        EXPECT_EQ(node->getName(), plain->getName()) << name;
        EXPECT_EQ(node->getFlags(), plain->getFlags()) << name;
        EXPECT_EQ(node->color.word(), plain->color.word()) << name;
        EXPECT_EQ(node->cullMode, plain->cullMode) << name;
        for (int i = 0; i < 4; ++i) {
            // Exact float comparison is right here, because both nodes parsed the same text.
            EXPECT_EQ(node->position.data()[i], plain->position.data()[i]) << name << " " << i;
            EXPECT_EQ(node->scale.data()[i], plain->scale.data()[i]) << name << " " << i;
        }
        VNPrimBase2D* prim = uiPrimTestPrimitiveOf(node);
        ASSERT_NE(prim, nullptr) << name;
        // From here on the primitive must look newly constructed, although the element named a
        // texture, a blend mode, a size and counts.
        EXPECT_EQ(prim->getTexture(), nullptr) << name;
        EXPECT_EQ(prim->getBlendMode(), VNPrimBase2D::kDefaultBlendWord) << name;
        EXPECT_EQ(prim->getUsedCount(), 0u) << name;
        // A new sprite already has room for its 4 vertices. Quads and lines have none until a
        // count is set, so 0 shows that quad_count and line_count allocated nothing.
        EXPECT_EQ(prim->getCapacity(), kind == UI_KIND_SPRITE ? 4u : 0u) << name;
    }
}

// With no engine heap registered, node and primitive come from the C runtime and go back there
// (the sanitiser checks the pairing).
TEST(UIPrimitiveNodeRuntime, WithoutHeapsTheCRuntimeServes) {
    // The precondition of the whole test, which is why it uses no fixture: a default heap still
    // registered here would serve the blocks instead of the C runtime.
    ASSERT_EQ(heapForType(HEAP_DEFAULT), nullptr);
    for (std::int32_t kind : kUIPrimNodeKinds) {
        UINode* node = createUINodeByKind(nullptr, kind);
        ASSERT_NE(node, nullptr) << kind;
        EXPECT_NE(uiPrimTestPrimitiveOf(node), nullptr) << kind;
        UINode::destroy(node);
    }
}

}  // namespace
}  // namespace vantor
