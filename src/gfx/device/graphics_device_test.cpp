// The device's scene bracket gates the release of its bindings.
#include "gfx/device/graphics_device.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphicsDevice, UnbindOnlyOutsideAScene) {
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::create();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->unbindAll());
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    EXPECT_FALSE(device->beginScene(0, 0, 1.0f, 0));
    EXPECT_FALSE(device->unbindAll());
    device->endScene(0);
    EXPECT_TRUE(device->unbindAll());
    EXPECT_EQ(device->getUnbindCount(), 2u);
    EXPECT_EQ(device->release(), 0);
}

}  // namespace
