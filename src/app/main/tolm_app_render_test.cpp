// The application's drawing: the screen copies of the overlay list come before the task draw
// walk, so a copy holds the previous frame's picture and not what this frame draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/framework/screen_overlay_list.h"
#include "app/framework/sequence.h"
#include "app/main/tolm_app.h"
#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "scene/posteffect/render_targets.h"
#include "scene/task/task.h"

namespace {

// Renders one frame through the application on the test device and finds the order of its drawing
// in the device's call log. A screen copy queued in the overlay list shows up as a StretchRect,
// and a sequence in the task lists shows up as a cull mode change. The fixture supplies the render
// targets, overlay list and task lists, because the application is never initialised here.
void renderTestScreenSize(std::int32_t, std::int32_t* width, std::int32_t* height) {
    *width = 64;  // the test device's back buffer
    *height = 32;
}

// Draws with a state change the call log shows.
class CullingSequence : public vantor::VNSequenceBase {
public:
    explicit CullingSequence(mgfx::CDX9GraphicsDevice* device) : m_device(device) {}
    void draw() override { m_device->setCullMode(2); }

private:
    mgfx::CDX9GraphicsDevice* m_device;
};

class TolmAppRenderTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested before the device is used.
        if (HasFatalFailure()) return;
        vantor::setRenderTargetSettings(0, 0, &renderTestScreenSize);
        vantor::createRenderTargets();
        ASSERT_NE(vantor::getRenderTargetTexture(2), nullptr);
        ScreenOverlayList::create();
        vantor::setTaskListAllocator(nullptr);
        ASSERT_TRUE(vantor::createTaskLists());
    }
    // The tasks go first, since the sequence among them holds a pointer to the device.
    void releaseServices() override {
        vantor::destroyAllTasks();
        ScreenOverlayList::destroy();
        if (still != nullptr) mgfx::safeRelease(still);
        vantor::releaseRenderTargets();
    }

    // Kept in the fixture so that it is released even when an assertion ends the test early.
    mgfx::CDX9Texture* still = nullptr;
};

TEST_F(TolmAppRenderTest, TheOverlayCopiesComeBeforeTheTaskDraws) {
    TolmApp app;
    auto* sequences = new vantor::VNSequenceManager();
    sequences->push(new CullingSequence(device));
    vantor::processTaskChanges();
    mgfx::CDX9Surface* source = vantor::getRenderTargetTexture(2);
    still = device->createTexture(32, 16, 1, source->m_format, 0, source->m_srgb);
    ASSERT_NE(still, nullptr);
    ScreenOverlayList::add(still->surface(0));

    device->getD3DDevice()->enableCallLog();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // Cleared after beginScene, so only calls made by render are searched.
    device->getD3DDevice()->clearCallLog();
    app.render(device);
    const std::vector<std::string> calls = device->getD3DDevice()->callLog();
    device->endScene();

    // The log's size means "not found"; each index keeps its first match, and the asserts below
    // reject a missing one.
    std::size_t copy = calls.size();
    std::size_t cull = calls.size();
    for (std::size_t n = 0; n < calls.size(); ++n) {
        if (copy == calls.size() && calls[n].rfind("StretchRect", 0) == 0) copy = n;
        // The comma ends the state number, so a longer number starting with 22 cannot match.
        if (cull == calls.size() && calls[n].rfind("SetRenderState(22,", 0) == 0) cull = n;
    }
    ASSERT_LT(copy, calls.size());
    ASSERT_LT(cull, calls.size());
    EXPECT_LT(copy, cull);
    EXPECT_EQ(ScreenOverlayList::count(), 0u);
}

}  // namespace
