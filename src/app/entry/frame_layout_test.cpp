// The application's frame with layouts: the pre-draw rebuilds the live layouts' dirty
// primitives once, before the frame draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry/frame.h"
#include "app/framework/locks.h"
#include "app/main/tolm_app.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"
#include "testing/platform_hooks.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"

namespace {

// Runs whole frames on an application whose hooks write their names to this one log, with a layout
// node that logs its rebuild, and compares the order of the entries. doFrame fetches the global
// framework itself, so the test never passes the application in. The log outlives each test and
// has to be emptied before a frame is checked.
std::vector<std::string> g_frameLayoutLog;

// The application with its frame hooks logged; the pre-draw is the application's own.
class FrameLayoutApp : public TolmApp {
public:
    int onUpdate(float) override {
        g_frameLayoutLog.push_back("onUpdate");
        return 0;
    }
    int onLateUpdate(float) override {
        g_frameLayoutLog.push_back("onLateUpdate");
        return 0;
    }
    // Logs before calling the base, so the rebuilds the base triggers come after this entry.
    void onPreDraw() override {
        g_frameLayoutLog.push_back("onPreDraw");
        TolmApp::onPreDraw();
    }
    void onDraw(mgfx::CDX9GraphicsDevice*) override { g_frameLayoutLog.push_back("onDraw"); }
};

class FrameLayoutNode : public vantor::UINode {
public:
    explicit FrameLayoutNode(vantor::UIDataBase* database) : vantor::UINode(database) {}
    // Only logs and does not call the base, so each entry stands for one call.
    void updatePrimitive() override { g_frameLayoutLog.push_back("updatePrimitive " + name()); }
};

class FrameLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.set(1000);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        mgfx::S_DX9_GD_CREATE_PARAM param;
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->setupDevice(mgfx::testing::smallDisplay(), true));
        ASSERT_TRUE(vantor::createRenderLock());
        ASSERT_TRUE(vantor::createDeviceLock());
        g_frameLayoutLog.clear();
    }
    // Runs even when an assertion ended SetUp early, hence the null checks. The device goes before
    // the factory it was made with, and the zero counts show that no reference is left.
    void TearDown() override {
        vantor::releaseDeviceLock();
        vantor::releaseRenderLock();
        if (device != nullptr) {
            EXPECT_EQ(device->release(), 0);
        }
        if (factory != nullptr) {
            EXPECT_EQ(factory->Release(), 0u);
        }
    }

    // Members are built in this order and destroyed in reverse, so the clock, the sleep and the
    // system exist before the application and outlast it.
    z64test::ManualClock clock{3'000'000};
    z64test::InstantSleep sleep;
    z64test::BareSystem system{8u << 20};
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    FrameLayoutApp app;
};

TEST_F(FrameLayoutTest, PreDrawRebuildsDirtyPrimitivesOnceBeforeTheDraw) {
    // Declared before the layout, so it is destroyed after it.
    vantor::UIDataBaseMgr registry;
    vantor::UIDataBase layout;
    layout.clear(true);
    auto* node = vantor::UINode::createNode<FrameLayoutNode>(&layout);
    // The name ends up in the log entry, as "updatePrimitive n".
    node->setName("n");
    node->attachTo(layout.getRoot(), true);

    EXPECT_EQ(vantor::doFrame(), 0);
    EXPECT_EQ(g_frameLayoutLog, (std::vector<std::string>{"onUpdate", "onLateUpdate", "onPreDraw",
                                                          "updatePrimitive n", "onDraw"}));
    // Emptied so that the second frame is compared alone. The node is expected again: once means
    // once in each frame, not once in its life.
    g_frameLayoutLog.clear();
    EXPECT_EQ(vantor::doFrame(), 0);
    EXPECT_EQ(g_frameLayoutLog, (std::vector<std::string>{"onUpdate", "onLateUpdate", "onPreDraw",
                                                          "updatePrimitive n", "onDraw"}));
}

}  // namespace
