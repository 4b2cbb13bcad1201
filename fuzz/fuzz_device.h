// The graphics device of the fuzz targets: a headless device on the Direct3D stand-in with the
// call log off, alone or on a graphics system of its own. Targets derive their shared setup
// from FuzzDevice, or hold a HeadlessDevice after the system it draws for.
#pragma once

#include <cstddef>

#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "testing/fuzz_support.h"

namespace z64fuzz {

// Made once the graphics system exists and let go before it; stops the run when it cannot be
// set up.
struct HeadlessDevice {
    HeadlessDevice() {
        d3d9::setCallLogDefault(0);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        z64test::fuzzCheck(factory != nullptr);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        z64test::fuzzCheck(device != nullptr);
        z64test::fuzzCheck(device->setupDevice(mgfx::S_DX9_GD_DISPLAY_SETTING{}, true));
        device->getD3DDevice()->enableCallLog(0);
    }
    ~HeadlessDevice() {
        device->release();
        factory->Release();
    }
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;

    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
};

// A headless device on a graphics system without a file system.
struct FuzzDevice {
    explicit FuzzDevice(std::size_t systemBytes) : system(systemBytes) {}

    z64test::BareSystem system;
    HeadlessDevice headless;
    mgfx::CDX9GraphicsDevice* const device = headless.device;
};

}  // namespace z64fuzz
