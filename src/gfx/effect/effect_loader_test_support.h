// Tests that load effect files through the resource service: a stand-in device with the texture
// and effect loaders registered, removed again before the device goes.
#pragma once

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_data.h"
#include "system/files/resource_objects.h"

namespace mgfx::testing {

class EffectLoaderTest : public DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        registerTextureLoader();
        registerEffectLoader();
    }
    void releaseServices() override {
        vantor::setEffectLoader(nullptr);
        vantor::setTextureLoader(nullptr);
    }
};

}  // namespace mgfx::testing
