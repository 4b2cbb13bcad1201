// Coordinator drawing: the generic draw's states, and the ranges handed to the scene with the
// pass of each partition.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/scene/coordinator.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "gfx/shader/shader_state_manager.h"
#include "testing/test_model_builder.h"
#include "testing/test_shader.h"

namespace {

using mgfx::S_SG_MODEL_RECORD;
using z64test::TestShader;

// One main-pass header (index range at base + 1) and one second-pass header (base + 2, alpha
// reference 77), both for scene slot 1, on one vertex and index buffer.
z64test::TestModelSpec coordDrawSpec(std::uint32_t base) {
    z64test::TestModelSpec s;
    s.casters[0].resize(1);
    for (std::uint32_t n = 0; n < 2; ++n) {
        z64test::TestDrawHeader h;
        h.shaderOffset = 1;
        h.submeshes = {n};
        (n == 0 ? s.casters[0][0].main : s.casters[0][0].second).push_back(h);
        z64test::TestSubmesh sub;
        sub.flags = n == 1 ? 77u << 16 : 0u;
        sub.ranges[0].startIndex = base + n + 1;
        s.submeshes.push_back(sub);
    }
    s.materials.resize(1);
    s.lighting.resize(1);
    s.streams.vertexStrides = {12};
    s.streams.indexCounts = {64};
    s.streams.attributeSets = {{0}};
    return s;
}

class CoordinatorDrawTest : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        scene = mgfx::createScene(device, nullptr);
        ASSERT_NE(scene, nullptr);
        base = mgfx::createSceneContext(0x8082, nullptr);
        ASSERT_NE(base, nullptr);
        base->setMode(mgfx::CSceneContext::MODE_REPLACE);
        ASSERT_TRUE(scene->beginScene(mgfx::SSceneState{}, nullptr, base));
        shader = TestShader::create(device, manager, nullptr, nullptr, 1, &shaderLog);
        ASSERT_NE(shader, nullptr);
        scene->setShader(1, shader);
        clearLog();
    }
    void TearDown() override {
        shader->log = nullptr;
        scene->endScene();
        EXPECT_EQ(scene->release(), 0);
        EXPECT_EQ(shader->release(), 0);
        EXPECT_EQ(base->release(), 0);
        EXPECT_EQ(manager->release(), 0);
        DeviceTest::TearDown();
    }

    // A near model in bucket 3 and a far one in bucket 9, both split.
    template <class C>
    void fill(C& c, z64test::TestModel& nearModel, z64test::TestModel& farModel) {
        ASSERT_TRUE(c.init(nullptr, 16, 8, 4));
        ASSERT_TRUE(c.begin(nullptr));
        records[0] = S_SG_MODEL_RECORD{};
        records[0].model = &farModel.object();
        records[1] = S_SG_MODEL_RECORD{};
        records[1].model = &nearModel.object();
        for (std::uint32_t i = 0; i < 2; ++i) {
            const std::uint32_t bucket = i == 0 ? 9 : 3;
            records[i].boneRows = 3;
            records[i].next = c.buckets()[bucket];
            c.buckets()[bucket] = &records[i];
            c.countRecord(records[i]);
        }
        c.finish();
    }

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
    std::size_t begins() const {
        std::size_t n = 0;
        for (const std::string& l : shaderLog) n += l == "begin";
        return n;
    }

    mgfx::CShaderStateManager* manager = nullptr;
    mgfx::CScene* scene = nullptr;
    mgfx::CSceneContext* base = nullptr;
    TestShader* shader = nullptr;
    std::vector<std::string> shaderLog;
    S_SG_MODEL_RECORD records[2]{};
};

// The main partition near to far, the second far to near; the second pass's material step loads
// the submesh's alpha reference, which only a pass flag of 1 does.
TEST_F(CoordinatorDrawTest, GenericDrawHandsBothPartitionsToTheScene) {
    z64test::TestModel nearModel(coordDrawSpec(10), device), farModel(coordDrawSpec(20), device);
    {
        mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry> c;
        fill(c, nearModel, farModel);
        device->setAlphaTestEnable(true);
        mgfx::setAlphaBlendEnableCached(device, 0, true);
        clearLog();
        c.draw(*scene);
        EXPECT_EQ(drawnStarts(), (std::vector<unsigned>{11, 21, 22, 12}));
        EXPECT_GE(begins(), 1u);
        EXPECT_EQ(device->getCachedAlphaTestEnable(), 1);
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), 1);
        EXPECT_EQ(device->getCachedAlphaFunc(), 4u);
        EXPECT_EQ(device->getCachedAlphaRef(), 77u);
        const std::vector<std::string> states = calls("SetRenderState(");
        ASSERT_GE(states.size(), 2u);
        EXPECT_EQ(states[0], "SetRenderState(15,0)");  // main: alpha test and blending off
        EXPECT_EQ(states[1], "SetRenderState(27,0)");

        // Only the main partition: the second pass sends nothing.
        c.setSecondRange(2, 8);
        clearLog();
        c.draw(*scene);
        EXPECT_EQ(drawnStarts(), (std::vector<unsigned>{11, 21}));
    }
    {
        mgfx::CSceneCoordinatorLightMap<mgfx::SLightMapPrimSetEntry> c;
        fill(c, nearModel, farModel);
        clearLog();
        c.draw(*scene);
        EXPECT_EQ(drawnStarts(), (std::vector<unsigned>{11, 21, 22, 12}));
    }
}

}  // namespace
