// Tests that load through the resource service onto a real stand-in device: the service's
// data folder and heaps, and a small device set up on them.
#pragma once

#include <gtest/gtest.h>

#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "system/files/resource_service_test_support.h"

namespace mgfx::testing {

class DeviceResourceTest : public vantor::resource_test::ResourceServiceTest {
protected:
    void SetUp() override {
        ResourceServiceTest::SetUp();
        if (HasFatalFailure()) return;
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(factory, nullptr);
        param.direct3D = factory;
        device = createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->setupDevice(displaySetting(), true));
    }
    void TearDown() override {
        // Objects still held go with the service, then what the test registered, then the
        // device.
        vantor::shutdownResourceService();
        releaseServices();
        if (device) {
            EXPECT_EQ(device->release(), 0);
        }
        if (factory) {
            EXPECT_EQ(factory->Release(), 0u);
        }
        ResourceServiceTest::TearDown();
    }
    // Runs after the resource service stopped, before the device goes.
    virtual void releaseServices() {}
    // The device's display (read once, by SetUp).
    virtual S_DX9_GD_DISPLAY_SETTING displaySetting() const { return smallDisplay(); }

    d3d9::IDirect3D9* factory = nullptr;
    S_DX9_GD_CREATE_PARAM param;
    CDX9GraphicsDevice* device = nullptr;
};

}  // namespace mgfx::testing
