// The layout database: loading and its bounds, camera, clear, the node list, walks, renders as
// call logs, clone and delete, commands, and the manager.
#include "ui/database/ui_database.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/files/files_test_support.h"
#include "testing/engine_heaps.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/node/ui_node.h"

namespace vantor {
namespace uidb_test {

// What the walks did to the logging nodes, in order.
std::vector<std::string> g_uiDbTestLog;

// A node that logs its updates, inputs and primitive rebuilds.
class UIDbLogNode : public UINode {
public:
    explicit UIDbLogNode(UIDataBase* database) : UINode(database) {}
    // None of the three overrides calls the UINode version, so a logging node records the visit
    // and does nothing else.
    void update(float dt) override {
        // Nine significant digits are enough to tell any two floats apart, so the log shows the
        // exact step a node received: 0.2f prints as 0.200000003.
        char text[64];
        std::snprintf(text, sizeof text, "update %s %.9g", name().c_str(), dt);
        g_uiDbTestLog.push_back(text);
    }
    void handleInput(float dt, float /*seconds*/) override {
        char text[64];
        std::snprintf(text, sizeof text, "input %s %.9g", name().c_str(), dt);
        g_uiDbTestLog.push_back(text);
    }
    void updatePrimitive() override { g_uiDbTestLog.push_back("prim " + name()); }
};

// Engine files with ROOT: at a temporary folder, a recording device, the shader state manager
// and the 2D pool.
class UIDbTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here before going on.
        if (HasFatalFailure()) return;
        // The log is a global shared by all tests in this program; without the reset, lines from
        // an earlier test would still be in it.
        g_uiDbTestLog.clear();
    }
    void releaseServices() override { UILayoutTest::releaseServices(); }

    // Returns the log by value, so a list taken from it stays intact when clearDeviceLog runs
    // later.
    std::vector<std::string> deviceLog() const { return device->getD3DDevice()->callLog(); }
    void clearDeviceLog() { device->getD3DDevice()->clearCallLog(); }
    static std::vector<std::string> names(const std::vector<UINode*>& nodes) {
        std::vector<std::string> out;
        for (UINode* n : nodes) out.push_back(n->name());
        return out;
    }
    // The name is set on each node because it is what the log lines carry. A null parent leaves
    // the node unattached.
    UIDbLogNode* addLogNode(UIDataBase& db, const std::string& name, UINode* parent) {
        UIDbLogNode* node = UINode::createNode<UIDbLogNode>(&db);
        node->setName(name);
        if (parent) node->attachTo(parent, true);
        return node;
    }
};

// ---- Loading and the camera --------------------------------------------------------------------

TEST_F(UIDbTest, RootElementMustBeNamedRootExactly) {
    struct Case {
        const char* text;
        bool loads;
    };
    // The name is compared with its case, so "Root" and "ROOT" fail just as "other" does. Empty
    // text and unclosed elements fail in the parser.
    const Case cases[] = {
        {"<root><node name=\"a\"/></root>", true},
        {"<Root><node name=\"a\"/></Root>", false},
        {"<ROOT/>", false},
        {"<other/>", false},
        {"", false},
        {"<root><node>", false},  // malformed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeLayout("uil_case.xml", c.text);
        UIDataBase db;
        EXPECT_EQ(db.load(layoutPath("uil_case.xml").c_str()), c.loads);
        EXPECT_EQ(db.getRoot() != nullptr, c.loads);
        // A good load holds the root and its one child; a failed one leaves no nodes behind. The
        // file name is kept in both cases.
        EXPECT_EQ(db.nodeCount(), c.loads ? 2u : 0u);
        EXPECT_EQ(db.fileName(), layoutPath("uil_case.xml"));
        // Cleared after the load, so the log holds only what render sends. Without a root, render
        // returns before it touches the device.
        clearDeviceLog();
        db.render(false);
        if (!c.loads) {
            EXPECT_TRUE(deviceLog().empty());
        }
    }
    UIDataBase missing;
    EXPECT_FALSE(missing.load("Saves/ui/uil_none.xml"));
    EXPECT_EQ(missing.getRoot(), nullptr);
}

TEST_F(UIDbTest, CameraFromTheRootAttributes) {
    // The float value of one degree in radians. The expected angles are compared exactly, so they
    // are built with this same constant.
    const float degree = 0.017453292f;
    struct Case {
        const char* attributes;
        float fov;
        float nearPlane;
        float farPlane;
        bool ortho;
    };
    // A missing camera_fov gives 30 degrees, and values below 1 are raised to 1, as 0.5, 0 and -20
    // show. The ortho attribute counts as on when it is present, even empty, unless it spells
    // "false" in any letter case.
    const Case cases[] = {
        {"", 30.0f * degree, 1000.0f, 8500.0f, false},
        {"camera_fov=\"0.5\"", degree, 1000.0f, 8500.0f, false},
        {"camera_fov=\"1\"", degree, 1000.0f, 8500.0f, false},
        {"camera_fov=\"0\"", degree, 1000.0f, 8500.0f, false},
        {"camera_fov=\"-20\"", degree, 1000.0f, 8500.0f, false},
        {"camera_fov=\"45\" proj_to_near=\"10\" proj_to_far=\"99\"", 45.0f * degree, 10.0f, 99.0f,
         false},
        {"ortho=\"\"", 30.0f * degree, 1000.0f, 8500.0f, true},
        {"ortho=\"true\"", 30.0f * degree, 1000.0f, 8500.0f, true},
        {"ortho=\"FaLsE\"", 30.0f * degree, 1000.0f, 8500.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        writeLayout("uil_cam.xml", std::string("<root ") + c.attributes + "/>");
        UIDataBase db;
        ASSERT_TRUE(db.load(layoutPath("uil_cam.xml").c_str()));
        const mgfx::CCamera& cam = db.camera();
        EXPECT_EQ(cam.fovY, c.fov);
        EXPECT_EQ(cam.nearDistance, c.nearPlane);
        EXPECT_EQ(cam.farDistance, c.farPlane);
        // 1280 / 720, the size of the layout area; the eye sits above its middle at 640, 360.
        EXPECT_EQ(cam.aspect, 1.7777778f);
        EXPECT_EQ(cam.eye[0], 640.0f);
        EXPECT_EQ(cam.eye[1], 360.0f);
        // The distance at which half the view height is 360 units on the plane z = 0, so the 720
        // units of a layout fill the view exactly. With 30 degrees that is 360 / tan(15 degrees),
        // about 1343.5; with 45 degrees about 869.1.
        EXPECT_EQ(cam.eye[2], -(360.0f / std::tan(c.fov / 2.0f)));
        EXPECT_EQ(cam.target[2], 0.0f);
        // Up points along negative y, so layout y grows down the screen.
        EXPECT_EQ(cam.up[1], -1.0f);
        EXPECT_EQ((cam.flags & mgfx::S_CAMERA::kOrthographic) != 0, c.ortho);
    }
}

TEST_F(UIDbTest, ClearIsOrthographicWithDefaultsAndOptionalRoot) {
    UIDataBase db;
    writeLayout("uil_p.xml", "<root camera_fov=\"60\"><node/><node/></root>");
    ASSERT_TRUE(db.load(layoutPath("uil_p.xml").c_str()));
    // Starts from a perspective camera, which shows that clear turns the orthographic flag on and
    // does not merely leave it.
    EXPECT_EQ(db.camera().flags & mgfx::S_CAMERA::kOrthographic, 0u);
    db.clear(false);
    EXPECT_EQ(db.getRoot(), nullptr);
    EXPECT_EQ(db.nodeCount(), 0u);
    EXPECT_NE(db.camera().flags & mgfx::S_CAMERA::kOrthographic, 0u);
    // 30 degrees in radians: the 60 degrees read from the file are gone after clear. The eye
    // distance below follows from half this angle.
    EXPECT_EQ(db.camera().fovY, 0.5235988f);
    EXPECT_EQ(db.camera().eye[2], -(360.0f / std::tan(0.2617994f)));
    db.clear(true);
    ASSERT_NE(db.getRoot(), nullptr);
    EXPECT_EQ(db.getRoot()->name(), "root");
    // The root made by clear is counted like any other node, so an otherwise empty tree has a
    // count of 1.
    EXPECT_EQ(db.nodeCount(), 1u);
    db.unload();
    EXPECT_EQ(db.getRoot(), nullptr);
    EXPECT_EQ(db.nodeCount(), 0u);
}

TEST_F(UIDbTest, LoadBuildsTheTreeAndReloadReplacesIt) {
    writeLayout("uil_tree.xml",
                "<root><node name=\"a\"><node name=\"b\"/><sprite name=\"s\"/></node>"
                "<unknown name=\"x\"><node name=\"hidden\"/></unknown><node name=\"c\"/></root>");
    UIDataBase db;
    ASSERT_TRUE(db.load(layoutPath("uil_tree.xml").c_str()));
    // The list follows the document, each parent before its children. The unknown element is
    // dropped together with everything inside it, so "hidden" never becomes a node.
    EXPECT_EQ(names(db.nodes()), (std::vector<std::string>{"root", "a", "b", "s", "c"}));
    ASSERT_NE(db.getRoot()->findNode("a/s"), nullptr);
    EXPECT_EQ(db.getRoot()->findNode("hidden"), nullptr);
    ASSERT_TRUE(db.reload());
    // Still 5 and not 10, because reload drops the old tree before it keeps the new one.
    EXPECT_EQ(db.nodeCount(), 5u);
}

TEST_F(UIDbTest, LoadIntoReadsAnotherLayoutIntoANode) {
    writeLayout("uil_part.xml", "<root name=\"part\"><node name=\"p1\"/></root>");
    writeLayout("uil_main.xml",
                "<root><node name=\"slot\" load=\"Saves/ui/uil_part.xml\"/></root>");
    UIDataBase db;
    ASSERT_TRUE(db.load(layoutPath("uil_main.xml").c_str()));
    // The loaded file's root does not become a child. Its attributes are applied to the loading
    // node, so "slot" is now called "part" and p1 hangs directly below it.
    EXPECT_NE(db.getRoot()->findNode("part/p1"), nullptr);

    UINode* node = db.getRoot()->findNode("part");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(db.loadInto(layoutPath("uil_part.xml").c_str(), node));
    // loadInto adds to the children already there: the first p1 stays and a second one joins it.
    EXPECT_EQ(node->getChildCount(), 2);
    writeLayout("uil_bad.xml", "<Root><node/></Root>");
    EXPECT_FALSE(db.loadInto(layoutPath("uil_bad.xml").c_str(), node));
    EXPECT_FALSE(db.loadInto(layoutPath("uil_none.xml").c_str(), node));
    // Neither the wrong root name nor the missing file changed the node; both p1 children are
    // still in place.
    EXPECT_EQ(node->getChildCount(), 2);
}

// Reading is bounded: a "load" that comes back to a layout being read stops there, and
// nesting beyond the limit fails the load.
TEST_F(UIDbTest, LoadChainsAndNestingAreBounded) {
    writeLayout("uil_self.xml", "<root><node name=\"n\" load=\"Saves/ui/uil_self.xml\"/></root>");
    writeLayout("uil_a.xml", "<root><node name=\"na\" load=\"Saves/ui/uil_b.xml\"/></root>");
    // The way back to uil_a.xml is spelled with other letter case and backslashes, so the loop is
    // found only if paths are compared without regard to either.
    writeLayout("uil_b.xml", "<root><node name=\"nb\" load=\"SAVES\\UI\\UIL_A.xml\"/></root>");
    {
        UIDataBase db;
        EXPECT_TRUE(db.load(layoutPath("uil_self.xml").c_str()));
        EXPECT_EQ(db.nodeCount(), 2u);  // the self-load read nothing
    }
    {
        UIDataBase db;
        EXPECT_TRUE(db.load(layoutPath("uil_a.xml").c_str()));
        // uil_a.xml adds na, which reads uil_b.xml and gains nb; nb's load leads back to
        // uil_a.xml, still being read, and adds nothing.
        EXPECT_EQ(names(db.nodes()), (std::vector<std::string>{"root", "na", "nb"}));
        // The chain is over: the same layout reads again.
        UINode* na = db.getRoot()->findNode("na");
        EXPECT_TRUE(db.loadInto(layoutPath("uil_b.xml").c_str(), na));
    }
    // Builds a chain of the given number of nodes, each inside the one before, below the root.
    auto nested = [](int depth) {
        std::string text = "<root>";
        for (int i = 0; i < depth; ++i) text += "<node>";
        for (int i = 0; i < depth; ++i) text += "</node>";
        return text + "</root>";
    };
    {
        writeLayout("uil_deep.xml", nested(40));
        UIDataBase db;
        EXPECT_TRUE(db.load(layoutPath("uil_deep.xml").c_str()));
        // 40 nested nodes and the root.
        EXPECT_EQ(db.nodeCount(), 41u);
    }
    {
        writeLayout("uil_deep.xml", nested(90));
        UIDataBase db;
        // 90 levels are too many while 40 are fine. The whole load fails, and the part of the tree
        // already built is taken down with it.
        EXPECT_FALSE(db.load(layoutPath("uil_deep.xml").c_str()));
        EXPECT_EQ(db.getRoot(), nullptr);
        EXPECT_EQ(db.nodeCount(), 0u);
        // The next load starts from depth 0 again.
        writeLayout("uil_deep.xml", nested(40));
        EXPECT_TRUE(db.load(layoutPath("uil_deep.xml").c_str()));
    }
}

TEST_F(UIDbTest, ClonesStopAtTheNodeLimit) {
    // Each level clones the level before it and its children: the tree doubles per level.
    std::string text = "<root><node name=\"x0\"/>";
    // Doubling from the single node x0, x20 alone would reach 2^20 = 1048576 nodes if nothing
    // stopped the cloning.
    for (int i = 1; i <= 20; ++i)
        text += "<node name=\"x" + std::to_string(i) + "\" clone_tree=\"x" + std::to_string(i - 1) +
                "\" clone_child_tree=\"x" + std::to_string(i - 1) + "\"/>";
    writeLayout("uil_grow.xml", text + "</root>");
    // Declared before the database, so the database is destroyed first and gives its nodes back
    // while these heaps still exist.
    z64test::ScopedEngineHeaps heaps{32u << 20};
    UIDataBase db;
    EXPECT_TRUE(db.load(layoutPath("uil_grow.xml").c_str()));
    // Shows that the growth really came near the limit; otherwise the upper bound below would
    // prove nothing.
    EXPECT_GT(db.nodeCount(), UIDataBase::kMaxNodes / 2);
    // Only the elements read after the limit add nodes past it.
    EXPECT_LE(db.nodeCount(), UIDataBase::kMaxNodes + 21);
    // The last element is still read: reaching the limit stops the cloning, not the load.
    EXPECT_NE(db.getRoot()->findNode("x20"), nullptr);
}

// ---- Walks --------------------------------------------------------------------------------------

TEST_F(UIDbTest, AnimateClampsLongStepsAndHandleInputsDoesNot) {
    UIDataBase db;
    db.animate(0.1f);  // no root: nothing
    db.clear(true);
    addLogNode(db, "n", db.getRoot());
    struct Case {
        float dt;
        const char* animated;
        const char* input;
    };
    // A step of 1/6 second passes unchanged, while 0.2 is replaced by 1/60, not cut down to the
    // largest step allowed. Inputs get the raw step in each case.
    const Case cases[] = {
        {0.2f, "update n 0.0166666675", "input n 0.200000003"},
        {1.0f / 6.0f, "update n 0.166666672", "input n 0.166666672"},
        {0.01f, "update n 0.00999999978", "input n 0.00999999978"},
    };
    for (const Case& c : cases) {
        g_uiDbTestLog.clear();
        db.animate(c.dt);
        db.handleInputs(c.dt);
        EXPECT_EQ(g_uiDbTestLog, (std::vector<std::string>{c.animated, c.input}));
    }
}

TEST_F(UIDbTest, RenderUsesTransformsComputedBeforeItOnlyOnce) {
    UIDataBase db;
    db.clear(true);
    UINode* node = addLogNode(db, "n", db.getRoot());
    node->position = Vector4{10, 0, 0, 0};
    // Computes the world matrices with x = 10 and marks them valid for one render.
    db.updateTransforms();
    EXPECT_TRUE(db.transformsValid());
    // Moves the node after that pass. Only its local matrix is refreshed, so the world matrix
    // still says 10 until a render recomputes it.
    node->position = Vector4{20, 0, 0, 0};
    node->updateLocalMatrix();
    db.render(false);
    EXPECT_FALSE(db.transformsValid());
    EXPECT_EQ(node->getWorldMatrix().m[12], 10.0f);  // the render kept the earlier pass
    db.render(false);
    EXPECT_EQ(node->getWorldMatrix().m[12], 20.0f);  // the next one recomputes
    node->position = Vector4{30, 0, 0, 0};
    node->updateLocalMatrix();
    db.render(false);
    EXPECT_EQ(node->getWorldMatrix().m[12], 30.0f);
}

// ---- Renders as call logs -----------------------------------------------------------------------

TEST_F(UIDbTest, RenderSavesTheCacheAndRestoresOnlyTheDepthStates) {
    UIDataBase db;
    db.clear(true);
    // Depth on and the 2D states away from what the camera sets.
    mgfx::setZEnableCached(device, true);
    device->setZWriteEnable(true);
    // Differs from the cull mode the camera sets, as does the disabled alpha test below, so both
    // changes show up in the log.
    device->setCullMode(3);
    device->setAlphaTestEnable(false);
    clearDeviceLog();
    db.render(false);
    std::vector<std::string> states;
    for (const std::string& line : deviceLog()) {
        if (line.rfind("SetRenderState(", 0) == 0) states.push_back(line);
    }
    const std::vector<std::string> expected = {
        "SetRenderState(168,7)",   // colour writes: RGB only
        "SetRenderState(7,0)",     // depth off
        "SetRenderState(14,0)",    // depth write off
        "SetRenderState(22,1)",    // cull none
        "SetRenderState(15,1)",    // alpha test on
        "SetRenderState(27,1)",    // alpha blending on
        "SetRenderState(7,1)",     // depth restored
        "SetRenderState(14,1)",    // depth write restored
        "SetRenderState(168,15)",  // colour writes: all
    };
    // This loop checks only that each call was made; the order is checked separately below.
    for (const std::string& line : expected)
        EXPECT_NE(std::find(states.begin(), states.end(), line), states.end()) << line;
    // Gives the position of the first matching call, or the size of the list if there is none.
    // Depth is on before the render and is not turned on for the draw, so the first "7,1" is the
    // restore.
    auto at = [&](const char* line) {
        return std::find(states.begin(), states.end(), line) - states.begin();
    };
    EXPECT_LT(at("SetRenderState(7,0)"), at("SetRenderState(22,1)"));
    EXPECT_LT(at("SetRenderState(22,1)"), at("SetRenderState(7,1)"));
    EXPECT_EQ(states.back(), "SetRenderState(168,15)");
    // Only the depth states come back; the camera's 2D states stay.
    EXPECT_EQ(device->getCachedZEnable(), 1);
    EXPECT_EQ(device->getCachedZWriteEnable(), 1);
    EXPECT_EQ(device->getCachedCullMode(), 1u);
    EXPECT_EQ(device->getCachedAlphaTestEnable(), 1);
    // The cache keeps the table index and not the Direct3D value, so "greater" reads 4 here and
    // "less or equal" 3.
    EXPECT_EQ(device->getCachedAlphaFunc(), 4u);
    EXPECT_EQ(device->getCachedAlphaRef(), 1u);
    EXPECT_EQ(device->getCachedDepthFunc(), 3u);

    // The camera's view record is current.
    ASSERT_NE(manager->view(), nullptr);
    // The record refers to the database's own camera object, not to a copy of it.
    EXPECT_EQ(manager->view()->camera, &db.camera());

    // With depth on, the camera turns depth on while the tree draws; afterwards the saved
    // states come back.
    mgfx::setZEnableCached(device, false);
    device->setZWriteEnable(false);
    clearDeviceLog();
    db.render(true);
    EXPECT_TRUE(db.depthEnabled());
    const std::vector<std::string> log = deviceLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "SetRenderState(7,1)"), log.end());
    EXPECT_EQ(device->getCachedZEnable(), 0);
    EXPECT_EQ(device->getCachedZWriteEnable(), 0);
}

TEST_F(UIDbTest, DepthSortedRenderKeepsColourWritesAndDepthFlag) {
    UIDataBase db;
    db.clear(true);
    mgfx::setZEnableCached(device, true);
    // Narrows the mask to RGB first, so a render that reset it to all channels would be noticed.
    device->setColorWriteEnable(0, true, false);
    clearDeviceLog();
    db.renderDepthSorted();
    for (const std::string& line : deviceLog()) {
        EXPECT_EQ(line.rfind("SetRenderState(168,", 0), std::string::npos) << line;
    }
    // renderDepthSorted leaves the flag alone, and no render(true) has come before it. The camera
    // therefore turns depth off for the draw, and the saved value brings it back on afterwards.
    EXPECT_FALSE(db.depthEnabled());
    EXPECT_EQ(device->getCachedZEnable(), 1);
    EXPECT_EQ(device->getCachedColorWriteAlpha(0), 0);
}

TEST_F(UIDbTest, MaskStatesAndAlphaFill) {
    UIDataBase db;
    db.clear(true);
    ASSERT_NE(db.fullScreenSprite(), nullptr);
    // The fill writes alpha 0 from the first one on.
    EXPECT_EQ(db.fullScreenSprite()->getBlendMode(), 0u);
    // The states are first set away from what setupRenderStates wants, so the cached setters have
    // a change to send.
    device->setStencilEnable(true);
    device->setStencilWriteMask(0x0F);
    device->setStencilFunc(0, 0, 0xFF);
    device->setColorWriteEnable(0, true, true);
    clearDeviceLog();
    db.setupRenderStates();
    // Stencil off, write mask 0xFFFFFFFF, stencil comparison 8 (always), RGB colour writes and
    // alpha comparison 7 (greater or equal).
    const std::vector<std::string> maskStates = {
        "SetRenderState(52,0)",  "SetRenderState(59,4294967295)", "SetRenderState(56,8)",
        "SetRenderState(168,7)", "SetRenderState(25,7)",
    };
    const std::vector<std::string> log = deviceLog();
    for (const std::string& line : maskStates)
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    EXPECT_EQ(device->getCachedAlphaTestEnable(), 1);

    clearDeviceLog();
    db.fillAlpha(device);
    std::vector<std::string> writes;
    for (const std::string& line : deviceLog()) {
        if (line.rfind("SetRenderState(168,", 0) == 0) writes.push_back(line);
    }
    // Mask 8 is alpha alone and 15 is all four channels: the fill narrows the writes, draws and
    // opens them again.
    EXPECT_EQ(writes,
              (std::vector<std::string>{"SetRenderState(168,8)", "SetRenderState(168,15)"}));
    EXPECT_EQ(db.fullScreenSprite()->getBlendMode(), 0u);
    float position[4];
    float size[2];
    db.fullScreenSprite()->getBounds(position, size);
    // The sprite covers the whole 1280 by 720 layout area, so the fill leaves no part of it out.
    EXPECT_EQ(size[0], 1280.0f);
    EXPECT_EQ(size[1], 720.0f);
}

// ---- Clone and delete ---------------------------------------------------------------------------

TEST_F(UIDbTest, CloneRefusesItsOwnSubtree) {
    writeLayout("uil_c.xml",
                "<root><node name=\"a\"><node name=\"b\"><node name=\"c\"/></node>"
                "</node><node name=\"d\"/></root>");
    UIDataBase db;
    ASSERT_TRUE(db.load(layoutPath("uil_c.xml").c_str()));
    UINode* a = db.getRoot()->findNode("a");
    UINode* c = db.getRoot()->findNode("c");
    UINode* d = db.getRoot()->findNode("d");
    // c lies below a, so a copy of a placed there would become part of what is being copied. That
    // and cloning a into itself return null and add no nodes.
    EXPECT_EQ(db.cloneTree(a, c), nullptr);
    EXPECT_EQ(db.cloneTree(a, a), nullptr);
    EXPECT_EQ(db.nodeCount(), 5u);
    UINode* copy = db.cloneTree(a, d);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), d);
    // The copy takes a, b and c, so the count goes from 5 to 8.
    EXPECT_EQ(db.nodeCount(), 8u);
    // Children of a into a itself: each original child once, the clones not again.
    db.cloneChildren(a, a);
    // a now has b and one copy of b. The copy brings its own c, which makes two new nodes: 8
    // becomes 10.
    EXPECT_EQ(a->getChildCount(), 2);
    EXPECT_EQ(db.nodeCount(), 10u);
}

TEST_F(UIDbTest, DeletingASubtreeRemovesExactlyItsNodesInOrder) {
    writeLayout("uil_d.xml",
                "<root><node name=\"a\"/><node name=\"x\"><node name=\"y\"/><node name=\"z\"/>"
                "</node><node name=\"b\"/><node name=\"c\"/></root>");
    UIDataBase db;
    ASSERT_TRUE(db.load(layoutPath("uil_d.xml").c_str()));
    UINode* x = db.getRoot()->findNode("x");
    ASSERT_NE(x, nullptr);
    // A node of another database below the subtree is detached and stays alive.
    UIDataBase other;
    other.clear(true);
    // The guest belongs to the other database's node list although its parent is in this one.
    // Ownership follows the database, not the parent.
    UINode* guest = UINode::create(&other);
    guest->setName("guest");
    guest->attachTo(db.getRoot()->findNode("y"), true);

    db.deleteNode(x);
    // x, y and z are gone and the remaining nodes keep their document order.
    EXPECT_EQ(names(db.nodes()), (std::vector<std::string>{"root", "a", "b", "c"}));
    EXPECT_EQ(db.getRoot()->getChildCount(), 3);
    EXPECT_EQ(db.getRoot()->findNode("x"), nullptr);
    EXPECT_EQ(guest->getParent(), nullptr);
    // The other database still has its root and the guest.
    EXPECT_EQ(other.nodeCount(), 2u);
    EXPECT_EQ(guest->name(), "guest");

    // Deleting the root empties the database and clears the root pointer, so no stale root is left
    // behind.
    db.deleteNode(db.getRoot());
    EXPECT_EQ(db.getRoot(), nullptr);
    EXPECT_EQ(db.nodeCount(), 0u);
    // A null node is accepted and ignored.
    db.deleteNode(nullptr);
}

TEST_F(UIDbTest, DeletingAChildTemplateLeavesNoPointerToIt) {
    writeLayout("uil_t.xml",
                "<root><node name=\"pattern\" color=\"10,20,30,40\"/>"
                "<node name=\"holder\" child_copy=\"pattern\"/></root>");
    writeLayout("uil_child.xml", "<root><node name=\"late\"/></root>");
    UIDataBase db;
    ASSERT_TRUE(db.load(layoutPath("uil_t.xml").c_str()));
    UINode* holder = db.getRoot()->findNode("holder");
    ASSERT_NE(holder, nullptr);
    // child_copy is kept as a pointer to the node itself, which is why deleting that node has to
    // clear it in every holder.
    ASSERT_EQ(holder->getChildTemplate(), db.getRoot()->findNode("pattern"));
    db.deleteNode(db.getRoot()->findNode("pattern"));
    EXPECT_EQ(holder->getChildTemplate(), nullptr);
    // A later read below the holder copies nothing from the deleted node.
    EXPECT_TRUE(db.loadInto(layoutPath("uil_child.xml").c_str(), holder));
    UINode* late = holder->findNode("late");
    ASSERT_NE(late, nullptr);
    // An alpha of 40 would mean that the colour had still been copied from the deleted pattern;
    // 255 is the value of a node that got none.
    EXPECT_EQ(late->color.a, 255);
}

TEST_F(UIDbTest, DestroyingADatabaseCutsLinksWithOtherDatabases) {
    // Held by pointer so that the test can destroy it while the other database lives on.
    auto host = std::make_unique<UIDataBase>();
    host->clear(true);
    UIDataBase other;
    other.clear(true);
    // The links run both ways: guest belongs to other and hangs below the host, while visitor
    // belongs to the host and hangs below other. Destroying the host has to cut both.
    UINode* guest = UINode::create(&other);
    guest->attachTo(host->getRoot(), true);
    UINode* visitor = UINode::create(host.get());
    visitor->attachTo(other.getRoot(), true);
    host.reset();
    EXPECT_EQ(guest->getParent(), nullptr);
    // The visitor was destroyed with its owner, so the other root must no longer list it as a
    // child.
    EXPECT_EQ(other.getRoot()->getChildCount(), 0);
}

// ---- Commands -----------------------------------------------------------------------------------

TEST_F(UIDbTest, CommandsApplyNamedChangesToTheTarget) {
    writeLayout("uil_cmd.xml",
                "<root><node name=\"t\" pos=\"1,2,3\" rot=\"0,0,90\" scale=\"2,2,2\" "
                "color=\"10,20,30,40\"/>"
                "<command target_node=\"t\" set_visible=\"True\"/>"
                "<command target_node=\"t\" set_pos=\"5,6,7\" set_color=\"1.4,2.5,300,-4\"/>"
                "<command target_node=\"missing\" set_visible=\"false\"/>"
                "</root>");
    UIDataBase db;
    ASSERT_TRUE(db.load(layoutPath("uil_cmd.xml").c_str()));
    UINode* t = db.getRoot()->findNode("t");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isVisible());  // "True" is not "true"
    EXPECT_EQ(t->position.x, 5.0f);
    EXPECT_EQ(t->position.z, 7.0f);
    EXPECT_EQ(t->scale.x, 2.0f);  // not named: unchanged
    // Angles are written in degrees and stored in radians.
    EXPECT_EQ(t->rotation.z, 90.0f * 0.017453292f);
    // Colour components are rounded and then held to 0 to 255: 1.4 gives 1, 2.5 gives 3, 300 gives
    // 255 and -4 gives 0.
    EXPECT_EQ(t->color.r, 1);
    EXPECT_EQ(t->color.g, 3);
    EXPECT_EQ(t->color.b, 255);
    EXPECT_EQ(t->color.a, 0);

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<command target_node=\"t\" set_visible=\"true\" set_rot=\"0,0,180\" "
                        "set_pos_ratio_x=\"0.25\" set_pos_ratio=\"0.5\" set_scale=\"3\"/>"
                        "<other target_node=\"t\" set_visible=\"false\"/>"),
              tinyxml2::XML_SUCCESS);
    EXPECT_TRUE(db.readCommand(db.getRoot(), doc.FirstChildElement("command")));
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->rotation.z, 180.0f * 0.017453292f);
    EXPECT_EQ(t->rotation.w, 0.0f);
    float rx = 0, ry = 0;
    t->getPosRatio(rx, ry);
    EXPECT_EQ(rx, 0.5f);  // "set_pos_ratio" comes after "set_pos_ratio_x"
    EXPECT_EQ(ry, 0.0f);
    EXPECT_EQ(t->scale.x, 3.0f);
    EXPECT_EQ(t->scale.y, 2.0f);  // a component not given keeps its value
    // Only an element named "command" is carried out. The other one names the same target but is
    // refused, so t stays visible.
    EXPECT_FALSE(db.readCommand(db.getRoot(), doc.FirstChildElement("other")));
    EXPECT_TRUE(t->isVisible());
}

TEST_F(UIDbTest, CommandWithoutTargetStillAppliesItsFileAndWarningAttributes) {
    writeLayout("uil_w.xml",
                "<root><command load_style=\"Saves/ui/uis_x.xml\" load_anim=\"Saves/ui/uia_x.xml\" "
                "enable_warning=\"FALSE\" set_visible=\"false\"/></root>");
    UIDataBase db;
    ASSERT_TRUE(db.load(layoutPath("uil_w.xml").c_str()));
    // The value is matched in any letter case, so "FALSE" turns the warnings off even though the
    // command has no target.
    EXPECT_FALSE(uiCommandWarningsEnabled());
    // Without a target, set_visible has nothing to act on and does not fall back to the root.
    EXPECT_TRUE(db.getRoot()->isVisible());
    writeLayout("uil_w.xml", "<root><command enable_warning=\"no\"/></root>");
    ASSERT_TRUE(db.load(layoutPath("uil_w.xml").c_str()));
    // Any doubt about "no" is settled here: it is not "false", so it turns warnings on. The
    // setting lives outside the database, and this second load also keeps it from staying off for
    // later tests.
    EXPECT_TRUE(uiCommandWarningsEnabled());
}

TEST_F(UIDbTest, FindAnimCtrlAnswersOnlyControllers) {
    writeLayout("uil_anim.xml", "<root><anim_ctrl name=\"ac\"/><node name=\"n\"/></root>");
    UIDataBase db;
    EXPECT_EQ(db.findAnimCtrl("ac"), nullptr);  // no root
    ASSERT_TRUE(db.load(layoutPath("uil_anim.xml").c_str()));
    EXPECT_NE(db.findAnimCtrl("ac"), nullptr);
    // The name matches, but the node is not an animation controller, so the answer is null.
    EXPECT_EQ(db.findAnimCtrl("n"), nullptr);
    EXPECT_EQ(db.findAnimCtrl("none"), nullptr);
}

// ---- The manager --------------------------------------------------------------------------------

TEST_F(UIDbTest, ManagerListsDatabasesAndRunsTheirDirtyPassInOrder) {
    // The manager has to exist before the databases, because they enter themselves in its list
    // when they are constructed.
    auto mgr = std::make_unique<UIDataBaseMgr>();
    ASSERT_EQ(UIDataBaseMgr::instance(), mgr.get());
    UIDataBase first;
    auto second = std::make_unique<UIDataBase>();
    EXPECT_EQ(mgr->databases(), (std::vector<UIDataBase*>{&first, second.get()}));
    mgr->registerDatabase(&first);  // moves to the end
    EXPECT_EQ(mgr->databases(), (std::vector<UIDataBase*>{second.get(), &first}));

    first.clear(true);
    second->clear(true);
    addLogNode(first, "f", first.getRoot());
    UINode* hidden = addLogNode(*second, "h", second->getRoot());
    addLogNode(*second, "s", second->getRoot());
    // A hidden node is passed over by the dirty pass, so no "prim h" line may appear.
    hidden->setVisible(false);
    mgr->updateDirtyPrimitives();
    // The pass follows the list, in which second now stands before first, so s is rebuilt before
    // f.
    EXPECT_EQ(g_uiDbTestLog, (std::vector<std::string>{"prim s", "prim f"}));

    // A database takes itself off the list when destroyed, so the manager keeps no pointer to it.
    second.reset();
    EXPECT_EQ(mgr->databases(), (std::vector<UIDataBase*>{&first}));
    mgr->unregister(&first);
    EXPECT_TRUE(mgr->databases().empty());
    // The manager goes before first does, so that database is later destroyed with no manager
    // present.
    mgr.reset();
    EXPECT_EQ(UIDataBaseMgr::instance(), nullptr);
}

}  // namespace uidb_test
}  // namespace vantor
