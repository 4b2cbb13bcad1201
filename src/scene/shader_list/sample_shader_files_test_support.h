// The resource service on a copy of sample-data/ for the tests of its shader files, with the
// services a shader request needs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/effect/effect_system.h"
#include "scene/prim2d/prim2d.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_requests.h"
#include "testing/known_answer.h"

namespace vantor {

// The resource service on a copy of sample-data/ (the fixture's folder is the current
// directory, so ROOT: and RES: are the copy's).
class SampleShaderFiles : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        std::error_code error;
        namespace fs = std::filesystem;
        fs::copy(z64test::sourceRoot() / "sample-data", folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << error.message();
        mgfx::registerTextureLoader();  // the shader requests' device
        registerShaderCreateCallbacks();
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
    }
    void releaseServices() override {
        for (int k = 0; k < kShaderKinds; ++k) setShaderCreateCallback(k, nullptr);
        setTextureLoader(nullptr);
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
    }

    void TearDown() override {
        // The effect system holds the list's "V9E" shader.
        finalizeEffectSystem();
        // The list lets its handles go while the service still runs.
        releaseShaderList();
        setPrim2DShaders(nullptr, nullptr, nullptr);
        lookupPrim2DShaderHandles();
        DeviceResourceTest::TearDown();
    }

    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::SViewRecord view{};
};

}  // namespace vantor
