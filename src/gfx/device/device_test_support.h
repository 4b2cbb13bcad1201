// Tests of the device layer: a graphics system, a stand-in factory and a device set up on it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_support.h"

namespace mgfx::testing {

// Tests that include this header read the stand-in device's call log, which is off unless
// turned on: every device their binary makes keeps the last d3d9::kCallLogLines calls.
inline const bool kDeviceCallLogOn = [] {
    d3d9::setCallLogDefault(d3d9::kCallLogLines);
    return true;
}();

// A 64 x 32 windowed device: one back buffer, discard, 256 quads.
inline S_DX9_GD_DISPLAY_SETTING smallDisplay() {
    S_DX9_GD_DISPLAY_SETTING s;
    s.width = 64;
    s.height = 32;
    s.backBufferCount = 1;
    s.colorFormat = 1;
    s.depthWidth = 64;
    s.depthHeight = 32;
    s.sRGB = 0;
    return s;
}

class DeviceTest : public ::testing::Test {
protected:
    // Override to change what SetUp creates (before the device exists).
    virtual void configure(S_DX9_GD_CREATE_PARAM& /*param*/, d3d9::Script& /*script*/) {}
    virtual bool extended() const { return false; }
    virtual bool setUpDevice() const { return true; }

    void SetUp() override {
        if (extended()) {
            d3d9::IDirect3D9Ex* ex = nullptr;
            ASSERT_EQ(d3d9::Direct3DCreate9Ex(d3d9::D3D_SDK_VERSION, &ex), d3d9::D3D_OK);
            factory = ex;
        } else {
            factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        }
        ASSERT_NE(factory, nullptr);
        param.direct3D = factory;
        configure(param, factory->script());
        device = createGraphicsDevice(&param, nullptr);
        ASSERT_NE(device, nullptr);
        if (setUpDevice()) {
            ASSERT_TRUE(device->setupDevice(display, true));
            clearLog();
        }
    }

    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->release(), 0);
            device = nullptr;
        }
        EXPECT_EQ(CDX9GraphicsDevice::instance(), nullptr);
        if (factory) {
            EXPECT_EQ(factory->Release(), 0u);
        }
    }

    d3d9::IDirect3DDevice9* d3d() const { return device->getD3DDevice(); }
    std::vector<std::string> log() const { return d3d()->callLog(); }
    void clearLog() { d3d()->clearCallLog(); }
    // The calls logged since the last clear that begin with prefix.
    std::vector<std::string> calls(const std::string& prefix = "") const {
        std::vector<std::string> out;
        for (const std::string& line : log()) {
            if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
        }
        return out;
    }

    z64test::BareSystem system{8u << 20};
    d3d9::IDirect3D9* factory = nullptr;
    S_DX9_GD_CREATE_PARAM param;
    S_DX9_GD_DISPLAY_SETTING display = smallDisplay();
    CDX9GraphicsDevice* device = nullptr;
};

}  // namespace mgfx::testing
