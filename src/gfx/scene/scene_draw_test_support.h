// Tests that draw through a scene: an open scene on a test device with its state manager and
// base context, test shaders placed in its slots, and the start index of each indexed draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "gfx/shader/shader_state_manager.h"
#include "testing/test_model_builder.h"
#include "testing/test_shader.h"

namespace mgfx::testing {

class OpenSceneTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        scene = createScene(device, nullptr);
        ASSERT_NE(scene, nullptr);
        base = createSceneContext(0x8082, nullptr);
        ASSERT_NE(base, nullptr);
        base->setMode(CSceneContext::MODE_REPLACE);
        ASSERT_TRUE(scene->beginScene(SSceneState{}, nullptr, base));
        clearLog();
    }
    void TearDown() override {
        // The tests' logs are gone by now; the scene ends its shader on closing.
        for (z64test::TestShader* s : shaders) s->log = nullptr;
        scene->endScene();
        EXPECT_EQ(scene->release(), 0);
        for (z64test::TestShader* s : shaders) EXPECT_EQ(s->release(), 0);
        EXPECT_EQ(base->release(), 0);
        EXPECT_EQ(manager->release(), 0);
        DeviceTest::TearDown();
    }

    // Puts the shader in the slot; the fixture releases it at the end.
    template <class Shader>
    Shader* inSlot(std::uint32_t slot, Shader* shader) {
        EXPECT_NE(shader, nullptr);
        if (!shader) return nullptr;
        shaders.push_back(shader);
        scene->setShader(slot, shader);
        return shader;
    }
    z64test::TestShader* shaderInSlot(std::uint32_t slot, std::vector<std::string>* log,
                                      std::uint32_t passes = 1) {
        return inSlot(slot,
                      z64test::TestShader::create(device, manager, nullptr, nullptr, passes, log));
    }

    // The start index of each indexed draw since the log was cleared.
    std::vector<unsigned> drawnStarts() const {
        std::vector<unsigned> out;
        for (const std::string& line : calls("DrawIndexedPrimitive(")) {
            unsigned type = 0, min = 0, vertices = 0, start = 0, count = 0;
            int baseVertex = 0;
            if (std::sscanf(line.c_str(), "DrawIndexedPrimitive(%u,%d,%u,%u,%u,%u)", &type,
                            &baseVertex, &min, &vertices, &start, &count) == 6)
                out.push_back(start);
        }
        return out;
    }

    CShaderStateManager* manager = nullptr;
    CScene* scene = nullptr;
    CSceneContext* base = nullptr;
    std::vector<z64test::TestShader*> shaders;
};

// One material and lighting record, and one vertex buffer, index buffer and declaration that
// every submesh of the model draws with.
inline void withSharedStreams(z64test::TestModelSpec& s) {
    s.materials.resize(1);
    s.lighting.resize(1);
    s.streams.vertexStrides = {12};
    s.streams.indexCounts = {64};
    s.streams.attributeSets = {{0}};
}

}  // namespace mgfx::testing
