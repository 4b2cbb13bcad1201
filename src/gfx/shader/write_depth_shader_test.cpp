// The depth-writing shader: the alpha key taken from the device's alpha states, the texture
// step skipped for plain draws, "atest", the variation match, the table of a depth form over a
// class with its own parameters, and depth passes on the stand-in rasteriser.
#include "gfx/shader/write_depth_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "gfx/device/formats.h"
#include "gfx/shader/shader_create_internal.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/programs.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/failing_allocator.h"
#include "testing/shader_draw_state_writer.h"
#include "testing/shader_file_writer.h"
#include "testing/v9t_writer.h"

namespace mgfx {
namespace write_depth_shader_test {

// Vertex registers the test fills with the identity for kVertexTransform.
constexpr std::uint32_t kMatrixRegister = 20;
// Library comparison index "greater", and the alpha reference the test uses.
constexpr std::uint32_t kCompareGreater = 4;
// Lies between the cut-out texture's two alpha values, so with "greater" the 0 half fails the test
// and the 255 half passes.
constexpr std::uint32_t kAlphaRef = 0x80;

std::vector<std::uint8_t> keyBytes(std::uint32_t key0) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &key0, 4);
    return bytes;
}

// Variation 0 plain (key 0 = 0: the vertex colour), variation 1 alpha-tested (key 0 = 1: the
// alpha of sampler 0); one technique each over the same vertex transform.
z64test::ShaderFilePlan depthPlan() {
    z64test::ShaderFilePlan plan = z64test::plainShaderPlan("depth");
    plan.vertexCode = {z64test::codeBlobWithProgram(
        false, 3, 0, {}, {d3d9::kVertexTransform, kMatrixRegister, d3d9::kNoRegister})};
    // The order matters: a technique names its pixel code by index, so entry 0 has to be the
    // vertex-colour code and entry 1 the one that reads the texture's alpha.
    plan.pixelCode = {
        z64test::codeBlobWithProgram(true, 3, 0, {}, {d3d9::kPixelColor}),
        z64test::codeBlobWithProgram(true, 3, 0, {}, {d3d9::kPixelTextureAlphaColor, 0})};
    plan.variationBytes = 4;
    plan.variations = {keyBytes(0), keyBytes(1)};
    plan.techniques.clear();
    for (std::int16_t pixel : {0, 1}) {
        z64test::ShaderTechniqueRecord record;
        record.vertex = 0;
        record.pixel = pixel;
        plan.techniques.push_back(record);
    }
    return plan;
}

// A class with two parameters of its own, under a depth form.
inline constexpr SShaderParamDesc kProbeParams[] = {
    {"first", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
    {"second", SHADER_PARAM_VERTEX, SHADER_PARAM_FLOAT4, 0},
};
// A count of 2 from base 0 is what pushes a depth form's own parameter to index 2.
inline constexpr SShaderParamTable kProbeTable{nullptr, 0, 2, kProbeParams};
class ProbeShader : public CStandardShader {
public:
    // Hides the base's static function. CWriteDepthShaderTemplate names T::ownParameterTable at
    // compile time, so no virtual call is needed for the depth form to pick this table up.
    static const SShaderParamTable* ownParameterTable() { return &kProbeTable; }
};
using ProbeDepthShader = CWriteDepthShaderTemplate<ProbeShader>;

class WriteDepthShaderTest : public testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        if (HasFatalFailure()) return;
        for (CDX9Texture*& t : textures) {
            t = device->createTexture(4, 4, 1, FORMAT_A8R8G8B8, 0, 0);
            ASSERT_NE(t, nullptr);
        }
        set = device->createTexContext(1, nullptr);
        ASSERT_NE(set, nullptr);
        set->m_textures[0] = &textures[0]->m_record;
    }
    void releaseExtras() override {
        if (set) set->release();
        for (CDX9Texture* t : textures) safeRelease(t);
    }
    template <class T = CWriteDepthShader>
    T* make(const z64test::ShaderFilePlan& plan = depthPlan()) {
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        T* shader = nullptr;
        // The two branches cover both ways of creation: straight from a stream, and from shader
        // data loaded beforehand. The branch not taken is discarded at compile time, so
        // createFromFile is not instantiated here for the other classes.
        if constexpr (std::is_same_v<T, CWriteDepthShader>) {
            shader =
                createFromFile<T>(device, &stream, 0, nullptr, &allocator, true, manager, nullptr);
        } else {
            CShaderFile* data = loadShaderFile(&stream, &allocator, &allocator);
            shader = createFromData<T>(device, data, 0, nullptr, &allocator, true, manager);
        }
        if (shader) shaders.push_back(shader);
        return shader;
    }
    // A material whose one record puts texture 0 of the set on the first depth stage.
    void giveMaterial(CShader* shader) {
        z64test::ShaderStageLayout layout;
        layout.stageCount = 1;
        z64test::ShaderStageRecord record;
        record.codeB = 1;
        layout.records = {record};
        const auto bytes = z64test::shaderStageLayout(layout);
        // Besides handing over the texture set, this raises the stage marks that commit consumes;
        // a later test checks STAGE_TEXTURES_STALE after it.
        shader->applySceneState(bytes.data(), set, 0);
    }
    void setAlphaStates(bool blend, bool test) {
        setAlphaBlendEnableCached(device, 0, blend);
        device->setAlphaTestEnable(test);
    }
    float atest(CShader* shader) {
        const std::int32_t slot = shader->ownParameterIndex("atest");
        // A missing slot answers -1, a reference that no test writes, so the comparison fails
        // instead of reading outside the block.
        return slot < 0 ? -1.0f
                        : shader->ownBlock()->slot(static_cast<std::uint32_t>(slot))->value.f[0];
    }

    CDX9Texture* textures[2] = {};
    CDX9TexContext* set = nullptr;
};

TEST_F(WriteDepthShaderTest, AlphaStatesPickTheVariationAtTheNextDraw) {
    struct Step {
        const char* what;
        bool blend, test, aware;
        std::uint32_t pending;  // pending key 0 after getTechniqueCount
        bool marked;            // the keys were marked changed
        std::uint32_t variation;
    };
    // The rows run in order on one shader, and each builds on the pending key left by the row
    // before. 'marked' is true only where the truth of the key flips, so going from the alpha test
    // alone to both states leaves 1 unmarked. In the last row both states are on, yet the key
    // stays 0 because alphaAware is off.
    const Step steps[] = {
        {"both off", false, false, true, 0, false, 0},
        {"blending on", true, false, true, 1, true, 1},
        {"blending stays on", true, false, true, 1, false, 1},
        {"blending off", false, false, true, 0, true, 0},
        {"alpha test alone", false, true, true, 1, true, 1},
        {"both on", true, true, true, 1, false, 1},
        {"both off again", false, false, true, 0, true, 0},
        {"automatic flag off", true, true, false, 0, false, 0},
    };
    CWriteDepthShader* shader = make();
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->alphaAware);
    EXPECT_NE(shader->status() & CShader::DEPTH_STAGES, 0u);
    ASSERT_TRUE(shader->activate());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        shader->alphaAware = s.aware;
        setAlphaStates(s.blend, s.test);
        // This call is what moves the alpha key, so it has to follow the state changes and come
        // before commit. The mark is inspected in between, since commit settles the variation and
        // clears it.
        EXPECT_EQ(shader->getTechniqueCount(), 1u);
        EXPECT_EQ(shader->pendingKey(0), s.pending);
        EXPECT_EQ((shader->status() & CShader::VARIATION_PENDING) != 0, s.marked);
        ASSERT_TRUE(shader->setTechnique(0));
        EXPECT_TRUE(shader->commit());
        EXPECT_EQ(shader->status() & CShader::VARIATION_PENDING, 0u);
        // Variation 0 holds key value 0 and variation 1 holds key value 1, so one column serves
        // for both the index and the current key.
        EXPECT_EQ(shader->selectedIndex(6), s.variation);
        EXPECT_EQ(shader->currentKey(0), s.variation);
        shader->clearTechnique();
    }
    // The setter goes by truth: a second "on" marks nothing.
    shader->setAlphaKey(true);
    // The last row left the key at 0 with alphaAware off; setAlphaKey does not look at that flag,
    // so the key still turns to 1.
    EXPECT_NE(shader->status() & CShader::VARIATION_PENDING, 0u);
    // The mark is taken away by hand while the key stays at 1, so that a mark set by the second
    // call would be visible.
    shader->clearStatus(CShader::VARIATION_PENDING);
    shader->setAlphaKey(true);
    EXPECT_EQ(shader->status() & CShader::VARIATION_PENDING, 0u);
    EXPECT_EQ(shader->pendingKey(0), 1u);
}

TEST_F(WriteDepthShaderTest, APlainDrawBindsNoTextureAndLeavesTheStages) {
    CWriteDepthShader* shader = make();
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->activate());
    // The stages start with texture 1 while the material carries texture 0, so a rebinding of
    // stage 0 shows, and stage 3 tells whether other stages are touched.
    device->setTextureStage(0, &textures[1]->m_record);
    device->setTextureStage(3, &textures[1]->m_record);
    giveMaterial(shader);
    constexpr std::uint32_t kMarks = CShader::STAGE_TEXTURES_STALE | CShader::STAGE_LAYOUT_CHANGED |
                                     CShader::BINDINGS_CHANGED | CShader::COORDINATES_DIRTY;

    // Plain: nothing reaches the stages, and the marks go.
    setAlphaStates(false, false);
    // Drops the calls made by the setup above; without this their SetTexture entries would be
    // counted against the draw.
    clearLog();
    shader->getTechniqueCount();
    ASSERT_TRUE(shader->setTechnique(0));
    EXPECT_TRUE(shader->commit());
    EXPECT_EQ(calls("SetTexture("), std::vector<std::string>{});
    EXPECT_EQ(shader->status() & kMarks, 0u);
    shader->clearTechnique();

    // Alpha-tested, with the material given again: its texture replaces the one on stage 0.
    giveMaterial(shader);
    // The plain commit cleared the marks without binding; applying the material raised them again,
    // which the alpha-tested commit needs to rebind the texture.
    EXPECT_NE(shader->status() & CShader::STAGE_TEXTURES_STALE, 0u);
    setAlphaStates(false, true);
    clearLog();
    shader->getTechniqueCount();
    ASSERT_TRUE(shader->setTechnique(0));
    EXPECT_TRUE(shader->commit());
    const std::vector<std::string> bound = calls("SetTexture(");
    ASSERT_EQ(bound.size(), 1u);
    // An rfind from position 0 matches only at the start, so this asks for stage 0 whatever object
    // number follows the '#'.
    EXPECT_EQ(bound[0].rfind("SetTexture(0,#", 0), 0u) << bound[0];
    EXPECT_EQ(shader->textureSlot(0), &textures[0]->m_record);
    EXPECT_EQ(shader->status() & kMarks, 0u);
    shader->clearTechnique();

    // Plain again: the material's texture stays where the last draw put it.
    setAlphaStates(false, false);
    clearLog();
    shader->getTechniqueCount();
    ASSERT_TRUE(shader->setTechnique(0));
    EXPECT_TRUE(shader->commit());
    EXPECT_EQ(calls("SetTexture("), std::vector<std::string>{});
}

TEST_F(WriteDepthShaderTest, AlphaReferenceStartsAtPointNineAndIsWrittenOnDifference) {
    CWriteDepthShader* shader = make();
    ASSERT_NE(shader, nullptr);
    CShaderParameterBlock* block = shader->ownBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(shader->ownParameterIndex("atest"), 0);
    EXPECT_EQ(block->slot(0)->type, SHADER_PARAM_FLOAT);
    EXPECT_FLOAT_EQ(atest(shader), 0.9f);

    block->m_dirty = 0;
    // isReady writes the reference again on each successful call, so a repeat has to leave the
    // block unmarked when 0.9 meets 0.9.
    EXPECT_TRUE(shader->isReady());
    EXPECT_EQ(block->m_dirty, 0u) << "an equal value marks nothing";

    const float half = 0.5f;
    ASSERT_TRUE(shader->setParameterByName("atest", SHADER_PARAM_FLOAT, 1, &half));
    EXPECT_FLOAT_EQ(atest(shader), 0.5f);
    block->m_dirty = 0;
    // A reference set by name does not survive isReady, which puts 0.9 back over the 0.5; a custom
    // value has to be set after it.
    EXPECT_TRUE(shader->isReady());
    EXPECT_FLOAT_EQ(atest(shader), 0.9f);
    EXPECT_EQ(block->m_dirty, 1u);

    shader->setAlphaTestReference(0.25f);
    EXPECT_FLOAT_EQ(atest(shader), 0.25f);
}

TEST_F(WriteDepthShaderTest, AcceptVariationGoesByTheTruthOfKey0) {
    struct Case {
        std::uint32_t record, pending;
        bool accepted;
    };
    // {2, 1} and {1, 7} match since both sides are non-zero, while {0, 7} and {5, 0} do not: the
    // values themselves are not compared.
    const Case cases[] = {{0, 0, true}, {0, 1, false}, {1, 0, false}, {1, 1, true},
                          {2, 1, true}, {1, 7, true},  {0, 7, false}, {5, 0, false}};
    CWriteDepthShader* shader = make();
    ASSERT_NE(shader, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.record << " " << c.pending);
        const std::vector<std::uint8_t> record = keyBytes(c.record), pending = keyBytes(c.pending);
        EXPECT_EQ(shader->acceptVariation(record.data(), pending.data()), c.accepted);
    }
}

TEST_F(WriteDepthShaderTest, AlphaReferenceFollowsTheParametersOfTheClassItExtends) {
    // CStandardShader gives no table, so its depth form takes the shared constant one, where
    // "atest" has index 0.
    EXPECT_EQ(CWriteDepthShader::ownParameterTable(), &kWriteDepthShaderTable);
    // The depth form's table is built once from the parent: base 0 + count 2 gives 2, so "atest"
    // is found at index 2, after the two inherited parameters.
    const SShaderParamTable* table = ProbeDepthShader::ownParameterTable();
    EXPECT_EQ(table->parent, &kProbeTable);
    EXPECT_EQ(table->base, 2u);
    EXPECT_EQ(ProbeDepthShader::ownParameterTable(), table) << "one table for the class";

    ProbeDepthShader* shader = make<ProbeDepthShader>();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->ownParameterIndex("first"), 0);
    EXPECT_EQ(shader->ownParameterIndex("second"), 1);
    EXPECT_EQ(shader->ownParameterIndex("atest"), 2);
    EXPECT_FLOAT_EQ(atest(shader), 0.9f);
    EXPECT_NE(shader->status() & CShader::DEPTH_STAGES, 0u);
}

// ---- On the rasteriser -----------------------------------------------------------------------

constexpr std::uint32_t kWidth = 64, kHeight = 32;
constexpr std::uint32_t kClearDepth = 0xFFFFFFu;  // 1.0 in the top 24 bits of D24S8
constexpr float kQuadDepth = 0.25f;
constexpr std::uint32_t kClearDepthStencil = 0x30;  // the device's clear flags

class WriteDepthRasterTest : public WriteDepthShaderTest {
protected:
    void configure(S_DX9_GD_CREATE_PARAM&, d3d9::Script& script) override {
        script.rasterize = true;
    }
    void SetUp() override {
        WriteDepthShaderTest::SetUp();
        if (HasFatalFailure()) return;
        // 16 x 1 texels: the left half transparent, the right half opaque.
        std::vector<std::uint8_t> texels;
        // Four bytes a texel, alpha last: columns 0 to 7 get alpha 0 and 8 to 15 get 255, 64 bytes
        // in all. The colour bytes are the same throughout, so only alpha tells the halves apart.
        for (int x = 0; x < 16; ++x)
            texels.insert(texels.end(),
                          {0x40, 0x80, 0xC0, static_cast<std::uint8_t>(x < 8 ? 0 : 255)});
        const std::vector<std::uint8_t> file = z64test::v9tSingleTexture(4, 0, texels);
        CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
        cutOut = device->loadTexture(&stream, 0, 16);
        ASSERT_NE(cutOut, nullptr);
        ASSERT_EQ(cutOut->m_count, 1u);
        depth = device->createSurface(kWidth, kHeight, FORMAT_D24S8, 0, 0, true);
        ASSERT_NE(depth, nullptr);
        // A quad over the whole target in clip space, u running left to right.
        const float quad[4][6] = {{-1, 1, kQuadDepth, 1, 0, 0},
                                  {1, 1, kQuadDepth, 1, 1, 0},
                                  {-1, -1, kQuadDepth, 1, 0, 1},
                                  {1, -1, kQuadDepth, 1, 1, 1}};
        stream3D = device->createVertexStream(quad, sizeof quad, 0);
        // A vertex is six floats: four of position from offset 0 and two of texture coordinates
        // from offset 16. That makes 24 bytes, the stride drawQuad passes.
        const S_DX9_GD_VERTEX_ELEMENT elements[2] = {{0, 0, 3, 0, 0, 0}, {0, 16, 1, 0, 5, 0}};
        declaration = device->getVertexDeclaration(elements, 2);
        ASSERT_NE(stream3D, nullptr);
        ASSERT_NE(declaration, nullptr);
    }
    void TearDown() override {
        // These objects come from the device, so they are released before the base TearDown runs.
        safeRelease(stream3D);
        if (declaration) declaration->release();
        safeRelease(depth);
        if (cutOut) cutOut->release();
        WriteDepthShaderTest::TearDown();
    }
    // Draws the quad through the shader into a cleared depth surface; answers its depth values.
    std::vector<std::uint32_t> drawQuad(CWriteDepthShader* shader, bool alphaTest) {
        std::vector<std::uint32_t> out;
        EXPECT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        // No colour target is given, only the depth surface, and the clear to 1.0 supplies the
        // value that rejected pixels keep.
        EXPECT_TRUE(
            device->pushRenderTargets(nullptr, depth, 0, false, kClearDepthStencil, 0, 1.0f, 0));
        device->setCullMode(d3d9::D3DCULL_NONE);
        // Blending has to be off in both cases, as writeDepthAlphaWanted would otherwise pick the
        // alpha-tested variation even with the alpha test disabled.
        setAlphaBlendEnableCached(device, 0, false);
        setZEnableCached(device, true);
        device->setZWriteEnable(true);
        device->setAlphaTest(kCompareGreater, kAlphaRef);
        device->setAlphaTestEnable(alphaTest);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Four registers from kMatrixRegister hold the identity, so the quad's coordinates reach
        // clip space unchanged and, with w at 1, its depth is 0.25.
        d3d()->SetVertexShaderConstantF(kMatrixRegister, identity, 4);

        z64test::ShaderStageLayout layout;
        layout.stageCount = 1;
        z64test::ShaderStageRecord record;
        record.codeB = 1;
        layout.records = {record};
        const auto bytes = z64test::shaderStageLayout(layout);
        EXPECT_TRUE(shader->activate());
        shader->applySceneState(bytes.data(), cutOut, 0);
        // The count is read once, after the alpha states are set and ahead of setTechnique, since
        // reading it also updates the alpha key.
        const std::uint32_t passes = shader->getTechniqueCount();
        for (std::uint32_t t = 0; t < passes && shader->setTechnique(static_cast<std::int32_t>(t));
             ++t) {
            // commit must precede the draw: it selects the variation and, for the alpha-tested
            // one, binds the cut-out texture.
            EXPECT_TRUE(shader->commit());
            device->setVertexDeclaration(declaration);
            device->setVertexStream(0, stream3D, 24, 0);
            device->drawPrimitive(4, 0, 4);
            shader->clearTechnique();
        }
        // A draw that did not take place would leave the clear depth everywhere and could pass for
        // rejected pixels in the left half, so the log is checked for it.
        EXPECT_EQ(calls("NoDraw("), std::vector<std::string>{});
        const std::uint8_t* bits = depth->m_surface->bytes();
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                std::uint32_t v = 0;
                std::memcpy(&v, bits + y * depth->m_surface->pitch() + 4 * x, 4);
                // Depth fills the upper 24 bits; the shift drops the stencil byte, so a cleared
                // 0xFFFFFF00 becomes 0xFFFFFF.
                out.push_back(v >> 8);
            }
        device->popRenderTargets();
        device->endScene();
        return out;
    }

    CDX9TexContext* cutOut = nullptr;
    CDX9Surface* depth = nullptr;
    CDX9VertexStream* stream3D = nullptr;
    CDX9VertexDeclaration* declaration = nullptr;
};

TEST_F(WriteDepthRasterTest, TheAlphaTestedVariationLeavesTheCutOutAtTheClearDepth) {
    struct Case {
        const char* what;
        bool alphaTest;
        std::uint32_t variation;
        std::uint32_t leftDepth;  // the transparent half
    };
    // Depth is scaled to 24 bits and rounded: 0.25 x 16777215 = 4194303.75, and adding a half
    // before truncation gives 4194304, or 0x400000.
    const std::uint32_t written = static_cast<std::uint32_t>(kQuadDepth * 16777215.0f + 0.5f);
    const Case cases[] = {
        {"plain: every pixel written", false, 0, written},
        {"alpha-tested: the transparent half keeps the clear depth", true, 1, kClearDepth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWriteDepthShader* shader = make();
        ASSERT_NE(shader, nullptr);
        const std::vector<std::uint32_t> values = drawQuad(shader, c.alphaTest);
        ASSERT_EQ(values.size(), std::size_t{kWidth} * kHeight);
        EXPECT_EQ(shader->selectedIndex(6), c.variation);
        std::size_t wrong = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                // Sixteen texels stretch over 64 columns, four columns each, so the transparent
                // texels 0 to 7 cover columns 0 to 31. The right half is written in both cases.
                const std::uint32_t want = x < kWidth / 2 ? c.leftDepth : written;
                if (values[y * kWidth + x] != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

}  // namespace write_depth_shader_test
}  // namespace mgfx
