// The engine's shader classes: the draw operation applied on activation, the toon shader's
// culling around its second technique (in the call log and on the rasteriser), and the own
// parameter tables.
#include "gfx/shader/engine_shaders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/programs.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace engine_shaders_test {

// Builds the smallest plan these tests need: one vertex and one pixel blob serve however many
// techniques are asked for, and no sampler is bound. The technique count is the one thing the
// tests vary.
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

class EngineShadersTest : public testing::ShaderFixture {
protected:
    // Shorthand for a shader over the minimal plan; tests that need real pixel programs go to
    // makeFrom with a plan of their own.
    template <class T>
    T* make(std::uint32_t techniques) {
        return makeFrom<T>(engineShaderPlan(techniques));
    }
    // Takes the whole loading path: the plan is written out as file bytes, read back through a
    // stream and handed to the creation function for T, so T's own parameter table is used as in
    // normal loading. A created shader is also entered in the fixture's list. A failed creation
    // returns null, which is why each test asserts the pointer before using it.
    template <class T>
    T* makeFrom(const z64test::ShaderFilePlan& plan) {
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        T* shader =
            createFromFile<T>(device, &stream, 0, nullptr, &allocator, true, manager, nullptr);
        if (shader) shaders.push_back(shader);
        return shader;
    }
    // The render-state calls of the given states logged since the last clear.
    std::vector<std::string> stateCalls(const std::set<unsigned>& states) const {
        std::vector<std::string> out;
        for (const std::string& line : calls("SetRenderState(")) {
            // "SetRenderState(" is 15 characters long, so the state number starts at index 15, and
            // stoul stops at the comma: "SetRenderState(22,3)" gives 22. The lines keep their log
            // order, so the expected lists below check the order of the calls too.
            const unsigned state = static_cast<unsigned>(std::stoul(line.substr(15)));
            if (states.count(state)) out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> blendCalls() const {
        // Alpha-blend enable, source, destination, operation and their separate-alpha forms.
        return stateCalls({27, 19, 20, 171, 206, 207, 208, 209});
    }
    // State 22 is Direct3D's cull mode; its values are 1 none, 2 clockwise and 3
    // counter-clockwise.
    std::vector<std::string> cullCalls() const { return stateCalls({22}); }
};

// Activates each shader twice. The first activation must send just the states that differ from the
// device's cache; the second must send nothing, because the first one brought the cache up to
// date.
TEST_F(EngineShadersTest, BaseShaderAppliesItsDrawOperationThroughTheDeviceCache) {
    // The device starts with blending on and the word 0x554400.
    struct Case {
        const char* what;
        bool drawOp;
        std::uint8_t alphaBlend;
        std::uint32_t word;
        // The blend calls expected from the first and from the second activation.
        std::vector<std::string> first, second;
    };
    // The hex digits of a blend word work in pairs: the lowest pair is the operation, the middle
    // one the source and the top one the destination, each one less than the Direct3D value sent.
    // From 0x554400 to 0x114422 the destination digit goes from 5 to 1 (value 2) and the operation
    // digit from 0 to 2 (value 3). The source digit stays 4, so no source call is expected.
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
        // Each case leaves its blend settings on the device, so the defaults are put back first;
        // otherwise the expected calls would depend on the case before.
        device->applyDefaultStates();
        vantor::VNShaderBase* shader = make<vantor::VNShaderBase>(1);
        ASSERT_NE(shader, nullptr);
        // The defaults are checked before the case overwrites them: a new shader has its draw
        // operation off and carries the device's starting settings.
        EXPECT_FALSE(shader->drawOpEnabled);
        EXPECT_EQ(shader->blendWord, 0x554400u);
        EXPECT_EQ(shader->alphaBlendEnable, 1u);
        shader->drawOpEnabled = c.drawOp;
        shader->alphaBlendEnable = c.alphaBlend;
        shader->blendWord = c.word;
        // Creation and the default states may log calls of their own; from here on the log holds
        // the activation alone.
        clearLog();
        ASSERT_TRUE(shader->activate());
        EXPECT_EQ(blendCalls(), c.first);
        // With the draw operation off, the shader's word and switch must not reach the device, so
        // the cache still has 0x554400 and 1.
        EXPECT_EQ(device->getCachedBlend(), c.drawOp ? c.word : 0x554400u);
        EXPECT_EQ(device->getCachedAlphaBlendEnable(0), c.drawOp ? c.alphaBlend : 1u);
        clearLog();
        ASSERT_TRUE(shader->activate());
        EXPECT_EQ(blendCalls(), c.second);
    }
}

// Plays short scripts of selecting and clearing techniques, and compares the cull-mode calls, the
// technique reported after each step and the cull mode left at the end.
TEST_F(EngineShadersTest, ToonShaderReversesTheCullingForItsSecondTechnique) {
    struct Step {
        char op;  // 's' select the technique, 'c' clear, 'd' the device's cull mode := technique
        // For 'd' this is the cull mode to set, not a technique; for 'c' it is not read.
        std::int32_t technique;
        // Read for 's' steps alone: whether setTechnique must answer true.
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
    // In "clockwise", technique 1 turns mode 2 into 3 and clearing brings 2 back, while technique
    // 0 logs nothing. The 'd' steps go through the same device call and so appear in the log: in
    // the first culling-off case the 3 comes from 'd', the 2 from selecting technique 1 and the
    // last 3 from clearing it. In the second such case a clear that restored the mode saved for
    // the earlier element would bring back 3, and the final 1 would fail.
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
        // The next element's base technique is still drawn after an element without culling.
        {"culling off: no change, technique 0 still accepted",
         2,
         1,
         {{'s', 0, true},
          {'c', 0, true},
          {'s', 1, true},
          {'c', 0, true},
          {'s', 0, true},
          {'c', 0, true},
          {'d', 3, true},
          {'s', 0, true},
          {'c', 0, true},
          {'s', 1, true},
          {'c', 0, true}},
         {"SetRenderState(22,3)", "SetRenderState(22,2)", "SetRenderState(22,3)"},
         3},
        {"culling off after a reversed element: clearing keeps it off",
         2,
         3,
         {{'s', 1, true},
          {'c', 0, true},
          {'d', 1, true},
          {'s', 1, true},
          {'c', 0, true},
          {'s', 0, true},
          {'c', 0, true}},
         {"SetRenderState(22,2)", "SetRenderState(22,3)", "SetRenderState(22,1)"},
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
        // A new shader for each case, because savedCullMode outlives a clear and would carry over
        // into the next script.
        CCorvellToonShaderFU_2Pass* shader = make<CCorvellToonShaderFU_2Pass>(c.techniques);
        ASSERT_NE(shader, nullptr);
        EXPECT_NE(shader->status() & CShader::ITEM_MAJOR, 0u);
        EXPECT_EQ(shader->getTechniqueCount(), c.techniques);
        // Set before the log is cleared, so the starting mode does not count as one of the
        // expected calls.
        device->setCullMode(c.cull);
        clearLog();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            if (step.op == 'd') {
                device->setCullMode(static_cast<std::uint32_t>(step.technique));
                continue;
            }
            if (step.op == 'c') {
                shader->clearTechnique();
                // -1 means that no technique is selected.
                EXPECT_EQ(shader->technique(), -1);
                continue;
            }
            const std::int32_t before = shader->technique();
            EXPECT_EQ(shader->setTechnique(step.technique), step.accepted);
            // A refused selection must leave the current technique as it was: in the one-technique
            // case, asking for technique 1 after a clear still reports -1.
            EXPECT_EQ(shader->technique(), step.accepted ? step.technique : before);
        }
        EXPECT_EQ(cullCalls(), c.cullLog);
        std::uint32_t cull = 0;
        // Read from the Direct3D device itself and not from the engine's cache, so a cache that
        // has drifted from the real state would show.
        ASSERT_EQ(
            d3d()->GetRenderState(d3d9::D3DRS_CULLMODE, reinterpret_cast<d3d9::DWORD*>(&cull)),
            d3d9::D3D_OK);
        EXPECT_EQ(cull, c.cullAfter);
    }
}

// Looks each name up in the shader's table and then sets it by name, which shows that the creation
// function gave each class its own table and that the names do not leak from one class to another.
TEST_F(EngineShadersTest, OwnParameterTablesGiveTheirNamesToTheShader) {
    const float value = 0.25f;
    vantor::VNEffectShader* effect = make<vantor::VNEffectShader>(1);
    CWriteDepthShader* depth = make<CWriteDepthShader>(1);
    vantor::VNShaderBase* base = make<vantor::VNShaderBase>(1);
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(base, nullptr);
    // The two blocks are dereferenced below. The base shader's is not, as its class returns no
    // table of its own.
    ASSERT_NE(effect->ownBlock(), nullptr);
    ASSERT_NE(depth->ownBlock(), nullptr);
    // After the effect shader's ten parameters.
    EXPECT_EQ(findShaderParameterIndex(effect->ownBlock()->m_table, "HdrRangeInv"), 10);
    EXPECT_EQ(findShaderParameterIndex(depth->ownBlock()->m_table, "atest"), 0);
    EXPECT_EQ(findShaderParameterIndex(depth->ownBlock()->m_table, "HdrRangeInv"), -1);
    EXPECT_TRUE(effect->setParameterByName("HdrRangeInv", SHADER_PARAM_FLOAT, 1, &value));
    EXPECT_TRUE(depth->setParameterByName("atest", SHADER_PARAM_FLOAT, 1, &value));
    // With no table of its own, the base shader does not know the name and refuses the value.
    EXPECT_FALSE(base->setParameterByName("atest", SHADER_PARAM_FLOAT, 1, &value));
}

// ---- The toon shader on the rasteriser ---------------------------------------------------------

// Pixel registers holding the two techniques' colours.
constexpr std::uint32_t kToonColorRegister[2] = {10, 11};
// Pure red and pure blue: each channel is 0 or 1, so it becomes exactly 0 or 255 in the captured
// image and can be compared without a tolerance.
constexpr float kToonColors[2][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
constexpr std::uint8_t kToonRgb[2][3] = {{255, 0, 0}, {0, 0, 255}};

// Two techniques over the pass-through vertex program; each pixel program gives its
// technique's colour register.
z64test::ShaderFilePlan toonRasterPlan() {
    z64test::ShaderFilePlan plan = z64test::plainShaderPlan("toon", 2);
    plan.vertexCode = {z64test::codeBlobWithProgram(false, 3, 0, {}, {d3d9::kVertexPassThrough})};
    // The plain plan's pixel code and techniques must go before new ones are appended; otherwise
    // pixel index t would name one of the plan's own blobs.
    plan.pixelCode.clear();
    plan.techniques.clear();
    for (std::int16_t t = 0; t < 2; ++t) {
        const std::uint32_t r = kToonColorRegister[t];
        plan.pixelCode.push_back(
            z64test::codeBlobWithProgram(true, 3, 0, {}, {d3d9::kPixelBlendRate, r, r, r}));
        z64test::ShaderTechniqueRecord record;
        // Both techniques share the single vertex blob. The pixel index matches because blob t is
        // appended in the same pass as record t.
        record.vertex = 0;
        record.pixel = t;
        plan.techniques.push_back(record);
    }
    return plan;
}

class ToonRasterTest : public EngineShadersTest {
protected:
    void configure(S_DX9_GD_CREATE_PARAM&, d3d9::Script& script) override {
        // Makes draws produce pixels, which the tests read back from the back buffer.
        script.rasterize = true;
    }
    void SetUp() override {
        EngineShadersTest::SetUp();
        // A fatal failure in the base SetUp ends that function only, so it has to be tested here
        // before the device is used.
        if (HasFatalFailure()) return;
        // A closed sheet seen from the front: on the left a triangle whose front faces the
        // camera (clockwise on screen), on the right one whose back does.
        const float mesh[6][4] = {{-0.9f, 0.9f, 0.5f, 1},  {-0.1f, 0.9f, 0.5f, 1},
                                  {-0.9f, -0.9f, 0.5f, 1}, {0.1f, 0.9f, 0.5f, 1},
                                  {0.1f, -0.9f, 0.5f, 1},  {0.9f, 0.9f, 0.5f, 1}};
        stream3D = device->createVertexStream(mesh, sizeof mesh, 0);
        const S_DX9_GD_VERTEX_ELEMENT position{0, 0, 3, 0, 0, 0};
        declaration = device->getVertexDeclaration(&position, 1);
        ASSERT_NE(stream3D, nullptr);
        ASSERT_NE(declaration, nullptr);
    }
    void TearDown() override {
        // Runs even when SetUp stopped early, so the declaration may still be null. Both objects
        // came from the device and go before the base class takes the fixture down.
        safeRelease(stream3D);
        if (declaration) declaration->release();
        EngineShadersTest::TearDown();
    }
    // Draws the mesh once per element with the element's cull mode, element-major as the
    // scene's draw loop does; answers the colours at the two triangles' centres.
    std::vector<std::vector<std::uint8_t>> drawElements(CCorvellToonShaderFU_2Pass* shader,
                                                        const std::vector<std::uint32_t>& culls) {
        EXPECT_TRUE(device->beginScene(0x8, 0xFF000000u, 1.0f, 0));
        // With depth test, blending and alpha test off, a later draw simply replaces an earlier
        // one, so each pixel shows the last technique that was not culled there.
        setZEnableCached(device, false);
        setAlphaBlendEnableCached(device, 0, false);
        device->setAlphaTestEnable(false);
        // Written straight to the device, since the plan declares no parameter for these
        // registers.
        for (std::uint32_t t = 0; t < 2; ++t)
            d3d()->SetPixelShaderConstantF(kToonColorRegister[t], kToonColors[t], 1);
        EXPECT_TRUE(shader->activate());
        for (const std::uint32_t cull : culls) {
            device->setCullMode(cull);
            const std::uint32_t passes = shader->getTechniqueCount();
            for (std::uint32_t n = 0; n < passes; ++n) {
                // A refused technique ends the element, so an element whose technique 0 is refused
                // draws nothing at all.
                if (!shader->setTechnique(static_cast<std::int32_t>(n))) break;
                EXPECT_TRUE(shader->commit());
                device->setVertexDeclaration(declaration);
                device->setVertexStream(0, stream3D, 16, 0);
                device->drawPrimitive(3, 0, 6);
                // Cleared after each draw, so the reversed culling is undone before the next
                // element.
                shader->clearTechnique();
            }
            shader->endItem();
        }
        EXPECT_EQ(calls("NoDraw("), std::vector<std::string>{});
        device->endScene();
        const std::uint32_t w = display.width, h = display.height;
        std::vector<std::uint8_t> rgb(std::size_t{w} * h * 3);
        EXPECT_TRUE(device->captureBackBuffer(rgb.data()));
        std::vector<std::vector<std::uint8_t>> out;
        // The centres (-0.63, 0.3) and (0.37, 0.3) in pixels; rows come bottom-up.
        for (const std::uint32_t x : {w * 37 / 200, w * 137 / 200}) {
            // Screen positions come from (x + 1) / 2 and (1 - y) / 2: -0.63 gives 0.185 or 37/200,
            // 0.37 gives 0.685 or 137/200, and 0.3 gives 0.35 from the top. The row is then
            // flipped for the bottom-up image: with h = 100, y = 35 reads row 64.
            const std::uint32_t y = h * 35 / 100;
            const std::uint8_t* p = &rgb[3 * ((h - 1 - y) * w + x)];
            out.push_back({p[0], p[1], p[2]});
        }
        return out;
    }

    CDX9VertexStream* stream3D = nullptr;
    CDX9VertexDeclaration* declaration = nullptr;
};

// The left triangle winds clockwise and the right one counter-clockwise, so the culling decides
// which technique may paint which triangle.
TEST_F(ToonRasterTest, FrontFacesTakeTheBaseTechniqueAndBackFacesTheSecond) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> culls;  // per element
        int front, back;                   // the technique whose colour each triangle shows
    };
    // With mode 3, technique 0 paints the left triangle; technique 1 runs with mode 2 and paints
    // the right one. With culling off both paint everything and technique 1, drawn last, wins. In
    // the last case the first element leaves both triangles blue and the second must paint the
    // left one red again, which fails if technique 0 is refused after an unculled element.
    const Case cases[] = {
        {"culling counter-clockwise", {3}, 0, 1},
        {"culling clockwise", {2}, 1, 0},
        {"culling off: both techniques draw everything", {1}, 1, 1},
        {"an element without culling, then a normal one", {1, 3}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCorvellToonShaderFU_2Pass* shader = makeFrom<CCorvellToonShaderFU_2Pass>(toonRasterPlan());
        ASSERT_NE(shader, nullptr);
        const auto colours = drawElements(shader, c.culls);
        ASSERT_EQ(colours.size(), 2u);
        const std::uint8_t* front = kToonRgb[c.front];
        const std::uint8_t* back = kToonRgb[c.back];
        EXPECT_EQ(colours[0], std::vector<std::uint8_t>(front, front + 3));
        EXPECT_EQ(colours[1], std::vector<std::uint8_t>(back, back + 3));
        EXPECT_EQ(device->getCachedCullMode(), c.culls.back()) << "the culling is restored";
    }
}

}  // namespace engine_shaders_test
}  // namespace mgfx
