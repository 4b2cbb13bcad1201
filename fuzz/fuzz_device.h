// The graphics device of the fuzz targets: a graphics system and a device set up on the
// Direct3D stand-in, with the call log off. Targets derive their shared setup from it.
#pragma once

#include <cstddef>

#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "testing/fuzz_support.h"

namespace z64fuzz {

struct FuzzDevice {
    explicit FuzzDevice(std::size_t systemBytes) : system(systemBytes) {
        d3d9::setCallLogDefault(0);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        z64test::fuzzCheck(factory != nullptr);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        z64test::fuzzCheck(device != nullptr);
        z64test::fuzzCheck(device->setupDevice(mgfx::S_DX9_GD_DISPLAY_SETTING{}, true));
        device->getD3DDevice()->enableCallLog(0);
    }
    ~FuzzDevice() {
        device->release();
        factory->Release();
    }
    FuzzDevice(const FuzzDevice&) = delete;
    FuzzDevice& operator=(const FuzzDevice&) = delete;

    z64test::BareSystem system;
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
};

}  // namespace z64fuzz
