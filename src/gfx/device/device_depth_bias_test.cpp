// The device's depth-bias values and the current target set's viewport and scissor rectangles,
// read from the stand-in device's call log.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"

namespace mgfx {
namespace device_depth_bias_test {

// Checks which Direct3D calls the device makes for depth bias, viewport and scissor by comparing
// its call log with expected text. This helper and the next build the expected render-state lines,
// and the fixture releases what a test leaves open before the base class tears the device down.
std::string rs(unsigned state, unsigned value) {
    return "SetRenderState(" + std::to_string(state) + "," + std::to_string(value) + ")";
}
// Direct3D takes float states as raw bits in an integer, so the log shows the bit pattern and not
// the decimal value.
std::string rsf(unsigned state, float value) { return rs(state, std::bit_cast<unsigned>(value)); }

class DepthBiasAndRegions : public testing::DeviceTest {
protected:
    void TearDown() override {
        // An ASSERT may leave a test early, so the open scene and the surface are dealt with here,
        // while the device still exists.
        if (device && device->isInScene()) device->endScene();
        if (target) target->release();
        DeviceTest::TearDown();
    }
    CDX9Surface* target = nullptr;
};

TEST_F(DepthBiasAndRegions, BiasValuesAreWrittenOnlyWhileEnabled) {
    device->setDepthBias(1.5f, 0.25f);
    EXPECT_TRUE(calls("SetRenderState(175").empty());
    EXPECT_TRUE(calls("SetRenderState(195").empty());
    EXPECT_EQ(device->getCachedSlopeScaleDepthBias(), 1.5f);
    EXPECT_EQ(device->getCachedDepthBias(), 0.25f);
    device->setDepthBiasEnable(true);
    device->setDepthBias(1.5f, 0.5f);  // only the changed value goes out
    device->setDepthBias(1.5f, 0.5f);  // unchanged: nothing
    device->setDepthBiasMode(0);       // the older name still switches
    std::vector<std::string> got;
    for (const std::string& line : log())
        if (line.rfind("SetRenderState(175", 0) == 0 || line.rfind("SetRenderState(195", 0) == 0)
            got.push_back(line);
    // Enabling sends both stored values, the second bias call sends only 195, and switching off
    // writes zero to both.
    EXPECT_EQ(got, (std::vector<std::string>{rsf(175, 1.5f), rsf(195, 0.25f), rsf(195, 0.5f),
                                             rs(175, 0), rs(195, 0)}));
    EXPECT_EQ(device->getCachedDepthBiasEnable(), 0);
    EXPECT_EQ(device->getCachedDepthBias(), 0.5f);
}

TEST_F(DepthBiasAndRegions, ViewportGoesWithTheTargetsAndScissorAtOnce) {
    target = device->createSurface(32, 16, 1, 0, 0, false);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    ASSERT_TRUE(device->pushColorTarget(&target, 1, true, 0, 0));
    device->applyRenderTargets();
    clearLog();
    device->setViewportRect(2, 3, 20, 10);
    device->setScissorRect(4, 5, 6, 7);
    EXPECT_EQ(log(), (std::vector<std::string>{"SetScissorRect(4,5,6,7)"}));
    EXPECT_EQ(target->m_viewport.width, 20);
    // The scissor arguments are edges, so the height is 7 - 5 = 2; the viewport call takes a width
    // and height directly.
    EXPECT_EQ(target->m_scissor.height, 2);
    clearLog();
    device->applyRenderTargets();
    // The viewport waits for applyRenderTargets, while the scissor already sent is not repeated.
    EXPECT_EQ(calls("SetViewport"), (std::vector<std::string>{"SetViewport(2,3,20,10)"}));
    EXPECT_TRUE(calls("SetScissorRect").empty());
    device->popRenderTargets();
}

}  // namespace device_depth_bias_test
}  // namespace mgfx
