// Layout tests: engine files with ROOT: at a temporary folder, a recording device, the shader
// state manager and the 2D pool.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/prim2d/prim2d_vertex_pool.h"

namespace vantor::testing {

class UILayoutTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        createPrim2DVertexPool();
    }
    void releaseServices() override {
        destroyPrim2DVertexPool();
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        manager = nullptr;
    }

    // A layout file under "Saves/ui/".
    void writeLayout(const std::string& name, const std::string& text) {
        writeHost("Saves/ui/" + name, files_test::bytesOf(text));
    }
    static std::string layoutPath(const std::string& name) { return "Saves/ui/" + name; }

    mgfx::CShaderStateManager* manager = nullptr;
};

}  // namespace vantor::testing
