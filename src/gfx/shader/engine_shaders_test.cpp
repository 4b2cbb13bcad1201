// The engine's shader classes: the draw operation applied on activation, the toon shader's
// culling around its second technique, and the own parameter tables.
#include "gfx/shader/engine_shaders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace {

z64test::ShaderFilePlan engineShaderPlan(std::uint32_t techniques) {
    z64test::ShaderFilePlan plan;
    plan.name = "engine";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = techniques;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    return plan;
}

class EngineShadersTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        manager = CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        manager->setView(&view);
    }
    void TearDown() override {
        for (CShader* s : made) s->release();
        if (manager) {
            EXPECT_EQ(manager->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
        DeviceTest::TearDown();
    }
    template <class T>
    T* make(std::uint32_t techniques) {
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(engineShaderPlan(techniques));
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        T* shader =
            createFromFile<T>(device, &stream, 0, nullptr, &allocator, true, manager, nullptr);
        if (shader) made.push_back(shader);
        return shader;
    }
    // The render-state calls of the given states logged since the last clear.
    std::vector<std::string> stateCalls(const std::set<unsigned>& states) const {
        std::vector<std::string> out;
        for (const std::string& line : calls("SetRenderState(")) {
            const unsigned state = static_cast<unsigned>(std::stoul(line.substr(15)));
            if (states.count(state)) out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> blendCalls() const {
        // Alpha-blend enable, source, destination, operation and their separate-alpha forms.
        return stateCalls({27, 19, 20, 171, 206, 207, 208, 209});
    }
    std::vector<std::string> cullCalls() const { return stateCalls({22}); }

    CShaderStateManager* manager = nullptr;
    SViewRecord view{};
    z64test::FailingAllocator allocator;
    std::vector<CShader*> made;
};

TEST_F(EngineShadersTest, BaseShaderAppliesItsDrawOperationThroughTheDeviceCache) {
    // The device starts with blending on and the word 0x554400.
    struct Case {
        const char* what;
        bool drawOp;
        std::uint8_t alphaBlend;
        std::uint32_t word;
        std::vector<std::string> first, second;
    };
    const Case cases[] = {
        {"draw operation off", false, 0, 0x114422, {}, {}},
        {"the device's own settings", true, 1, 0x554400, {}, {}},
        // Destination one (2), reverse subtract (3); the device blends alpha separately.
        {"additive", true, 1, 0x114400, {"SetRenderState(20,2)", "SetRenderState(208,2)"}, {}},
        {"subtractive",
         true,
         1,
         0x114422,
         {"SetRenderState(171,3)", "SetRenderState(20,2)", "SetRenderState(209,3)",
          "SetRenderState(208,2)"},
         {}},
        {"blending off", true, 0, 0x554400, {"SetRenderState(27,0)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device->applyDefaultStates();
        vantor::VNShaderBase* shader = make<vantor::VNShaderBase>(1);
        ASSERT_NE(shader, nullptr);
        EXPECT_FALSE(shader->drawOpEnabled);
        EXPECT_EQ(shader->blendWord, 0x554400u);
        EXPECT_EQ(shader->alphaBlendEnable, 1u);
        shader->drawOpEnabled = c.drawOp;
        shader->alphaBlendEnable = c.alphaBlend;
        shader->blendWord = c.word;
        clearLog();
        ASSERT_TRUE(shader->activate());
        EXPECT_EQ(blendCalls(), c.first);
        EXPECT_EQ(device->getCachedBlend(), c.drawOp ? c.word : 0x554400u);
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), c.drawOp ? c.alphaBlend : 1u);
        clearLog();
        ASSERT_TRUE(shader->activate());
        EXPECT_EQ(blendCalls(), c.second);
    }
}

TEST_F(EngineShadersTest, ToonShaderReversesTheCullingForItsSecondTechnique) {
    struct Step {
        char op;  // 's' select the technique, 'c' clear
        std::int32_t technique;
        bool accepted;
    };
    struct Case {
        const char* what;
        std::uint32_t techniques;
        std::uint32_t cull;  // the device's cull mode before the steps
        std::vector<Step> steps;
        std::vector<std::string> cullLog;
        std::uint32_t cullAfter;
    };
    const Case cases[] = {
        {"clockwise",
         2,
         2,
         {{'s', 0, true}, {'c', 0, true}, {'s', 1, true}, {'c', 0, true}},
         {"SetRenderState(22,3)", "SetRenderState(22,2)"},
         2},
        {"counter-clockwise",
         2,
         3,
         {{'s', 1, true}, {'c', 0, true}},
         {"SetRenderState(22,2)", "SetRenderState(22,3)"},
         3},
        {"twice",
         2,
         2,
         {{'s', 1, true}, {'c', 0, true}, {'s', 1, true}, {'c', 0, true}},
         {"SetRenderState(22,3)", "SetRenderState(22,2)", "SetRenderState(22,3)",
          "SetRenderState(22,2)"},
         2},
        {"culling off: no change, then technique 0 refused",
         2,
         1,
         {{'s', 0, true},
          {'c', 0, true},
          {'s', 1, true},
          {'c', 0, true},
          {'s', 0, false},
          {'s', 1, true},
          {'c', 0, true}},
         {},
         1},
        {"one technique: as the general shader",
         1,
         2,
         {{'s', 0, true}, {'c', 0, true}, {'s', 1, false}, {'s', 0, true}, {'c', 0, true}},
         {},
         2},
        {"three techniques: only the second reverses",
         3,
         2,
         {{'s', 2, true}, {'c', 0, true}, {'s', 1, true}, {'c', 0, true}},
         {"SetRenderState(22,3)", "SetRenderState(22,2)"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCorvellToonShaderFU_2Pass* shader = make<CCorvellToonShaderFU_2Pass>(c.techniques);
        ASSERT_NE(shader, nullptr);
        EXPECT_NE(shader->status() & CShader::ITEM_MAJOR, 0u);
        EXPECT_EQ(shader->getTechniqueCount(), c.techniques);
        device->setCullMode(c.cull);
        clearLog();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            if (step.op == 'c') {
                shader->clearTechnique();
                EXPECT_EQ(shader->technique(), -1);
                continue;
            }
            const std::int32_t before = shader->technique();
            EXPECT_EQ(shader->setTechnique(step.technique), step.accepted);
            EXPECT_EQ(shader->technique(), step.accepted ? step.technique : before);
        }
        EXPECT_EQ(cullCalls(), c.cullLog);
        std::uint32_t cull = 0;
        ASSERT_EQ(
            d3d()->GetRenderState(d3d9::D3DRS_CULLMODE, reinterpret_cast<d3d9::DWORD*>(&cull)),
            d3d9::D3D_OK);
        EXPECT_EQ(cull, c.cullAfter);
    }
}

TEST_F(EngineShadersTest, OwnParameterTablesGiveTheirNamesToTheShader) {
    const float value = 0.25f;
    vantor::VNEffectShader* effect = make<vantor::VNEffectShader>(1);
    CWriteDepthShader* depth = make<CWriteDepthShader>(1);
    vantor::VNShaderBase* base = make<vantor::VNShaderBase>(1);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(effect->ownBlock(), nullptr);
    ASSERT_NE(depth->ownBlock(), nullptr);
    EXPECT_EQ(findShaderParameterIndex(effect->ownBlock()->m_table, "HdrRangeInv"), 0);
    EXPECT_EQ(findShaderParameterIndex(depth->ownBlock()->m_table, "atest"), 0);
    EXPECT_EQ(findShaderParameterIndex(depth->ownBlock()->m_table, "HdrRangeInv"), -1);
    EXPECT_TRUE(effect->setParameterByName("HdrRangeInv", SHADER_PARAM_FLOAT, 1, &value));
    EXPECT_TRUE(depth->setParameterByName("atest", SHADER_PARAM_FLOAT, 1, &value));
    EXPECT_FALSE(base->setParameterByName("atest", SHADER_PARAM_FLOAT, 1, &value));
}

}  // namespace
}  // namespace mgfx
