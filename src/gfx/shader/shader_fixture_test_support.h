// Tests of shader classes on a device: the shared state manager viewing the fixture's view, and
// shaders made from writer-made files, each released to count zero at the end of the test with
// every allocation of the fixture's allocator back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx::testing {

class ShaderFixture : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
    }
    void TearDown() override {
        for (CShader* s : shaders) EXPECT_EQ(s->release(), 0);
        shaders.clear();
        releaseExtras();
        if (manager) {
            manager->setView(nullptr);
            EXPECT_EQ(manager->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
        DeviceTest::TearDown();
    }
    // What a test keeps besides its shaders, released after them.
    virtual void releaseExtras() {}

    // The shader of class T from the file's bytes (plain, or decorated when the file names
    // accessories), kept until the end of the test; null when the creation fails.
    template <class T>
    T* makeShader(const std::vector<std::uint8_t>& bytes, std::uint32_t externalCount = 0,
                  CShaderParameterBlock* const* externals = nullptr, bool allMaps = true) {
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* file = loadShaderFile(&stream, &allocator, &allocator);
        if (!file) return nullptr;
        T* s =
            createFromData<T>(device, file, externalCount, externals, &allocator, allMaps, manager);
        if (s) shaders.push_back(s);
        return s;
    }
    template <class T>
    T* makeShader(const z64test::ShaderFilePlan& plan, std::uint32_t externalCount = 0,
                  CShaderParameterBlock* const* externals = nullptr, bool allMaps = true) {
        return makeShader<T>(z64test::shaderFile(plan), externalCount, externals, allMaps);
    }

    // The base shader decorated with the accessories the plan names (every map made), kept
    // until the end of the test; null when the creation fails.
    CShader* makeDecoratedShader(const z64test::ShaderFilePlan& plan) {
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* file = loadShaderFile(&stream, &allocator, &allocator);
        if (!file) return nullptr;
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = file;
        info.stateManager = manager;
        CShader* s = createDecoratedShader<CShader>(info, true);
        file->release();
        if (s) shaders.push_back(s);
        return s;
    }

    CShaderStateManager* manager = nullptr;
    SViewRecord view{};
    z64test::FailingAllocator allocator;
    std::vector<CShader*> shaders;
};

}  // namespace mgfx::testing
