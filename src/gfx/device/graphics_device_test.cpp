// The device singleton: creation, setup and its normalised settings, frames, loss and reset.
#include "gfx/device/graphics_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/head_up_display.h"

namespace mgfx {
namespace {

using testing::DeviceTest;

class Device : public DeviceTest {};

TEST_F(Device, SetupCreatesTheDeviceAndItsDefaultTargets) {
    const d3d9::D3DPRESENT_PARAMETERS& pp = d3d()->presentParameters();
    EXPECT_EQ(pp.BackBufferWidth, 64u);
    EXPECT_EQ(pp.BackBufferHeight, 32u);
    EXPECT_EQ(pp.BackBufferFormat, d3d9::D3DFMT_A8R8G8B8);
    EXPECT_EQ(pp.EnableAutoDepthStencil, 0);
    ASSERT_NE(device->getBackBuffer(0), nullptr);
    EXPECT_EQ(device->getBackBuffer(1), nullptr);
    ASSERT_NE(device->getDefaultDepthSurface(), nullptr);
    EXPECT_EQ(device->getDefaultDepthSurface()->m_format, 5);
    EXPECT_EQ(device->getDefaultDepthSurface()->m_width, 64);
    EXPECT_EQ(device->getDisplaySetting().modeWord, 9);
    EXPECT_EQ(device->getQuadCount(), 256u);
    EXPECT_EQ(device->getRefreshRate(), 60.0f);
    EXPECT_FALSE(device->isEx());
    EXPECT_EQ(CDX9GraphicsDevice::instance(), device);
}

}  // namespace
}  // namespace mgfx
