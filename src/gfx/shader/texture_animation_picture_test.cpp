// Animated textures on the stand-in rasteriser: a quad whose vertex program adds stage 0's half
// of "txTrs01" to its texture coordinates, drawn at 64 x 64 through a decorated shader. A
// scrolling texture at two timer values, and one cell of a 4 x 2 frame sheet at frames 0 and 5.
// Compared with testdata/texture_animation_*.png; Z64_UPDATE_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_state_manager.h"
#include "gfx/shader/standard_shader.h"
#include "gfx/shader/texture_animation.h"
#include "platform/d3d9/programs.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"
#include "testing/shader_file_writer.h"
#include "testing/v9t_writer.h"

namespace mgfx {
namespace texture_animation_picture_test {

using SM = CShaderStateManager;

constexpr unsigned kSize = 64;
constexpr std::uint32_t kBackground = 0xFF202020u;

// B, G, R, A texels of a texture of 2^lw x 2^lh.
using Texels = std::vector<std::uint8_t>;
void put(Texels& t, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    t.insert(t.end(), {b, g, r, 0xFF});
}

// 16 x 16: four vertical bars (red, green, blue, yellow), bright in the upper half, dark in the
// lower one.
Texels scrollTexels() {
    const std::uint8_t bars[4][3] = {{230, 40, 40}, {40, 200, 60}, {50, 80, 230}, {230, 210, 40}};
    Texels t;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint8_t* c = bars[x / 4];
            const int shift = y < 8 ? 0 : 1;
            put(t, c[0] >> shift, c[1] >> shift, c[2] >> shift);
        }
    return t;
}

// 16 x 8: a sheet of 4 x 2 cells of 4 x 4 texels, each its own colour with a white texel in its
// upper left corner and a black one in its lower right.
Texels sheetTexels() {
    const std::uint8_t cells[8][3] = {{200, 60, 60},  {60, 200, 60},  {60, 60, 200},
                                      {200, 200, 60}, {200, 60, 200}, {60, 200, 200},
                                      {240, 140, 40}, {120, 120, 120}};
    Texels t;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const std::uint8_t* c = cells[(y / 4) * 4 + x / 4];
            if (x % 4 == 0 && y % 4 == 0)
                put(t, 255, 255, 255);
            else if (x % 4 == 3 && y % 4 == 3)
                put(t, 0, 0, 0);
            else
                put(t, c[0], c[1], c[2]);
        }
    return t;
}

// One technique: "txTrs01" at c8, the scrolled transform by the matrix at c0 (set by the test),
// and the texture of sampler 0 as it is.
z64test::ShaderFilePlan picturePlan(const char* accessory) {
    z64test::ShaderFilePlan plan;
    plan.name = "texanim_picture";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.globalMask = std::uint64_t{1} << SM::G_TXTRS01;
    plan.vertexCode = {
        z64test::codeBlobWithProgram(false, 3, 0, {{"txTrs01", 2, 1, 3, 8, 1, 1, 4}},
                                     {d3d9::kVertexTransformScroll, 0, d3d9::kNoRegister, 8})};
    plan.pixelCode = {z64test::codeBlobWithProgram(true, 3, 0, {{"sTex", 3, 4, 12, 0, 1, 1, 1, 1}},
                                                   {d3d9::kPixelCopy, 0})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    plan.accessories = {{accessory, 0, {}}};
    return plan;
}

class TextureAnimationPictureTest : public testing::ShaderFixture {
protected:
    TextureAnimationPictureTest() {
        display.width = display.depthWidth = kSize;
        display.height = display.depthHeight = kSize;
    }
    void configure(S_DX9_GD_CREATE_PARAM&, d3d9::Script& script) override {
        script.rasterize = true;
    }
    void SetUp() override {
        ShaderFixture::SetUp();
        if (HasFatalFailure()) return;
        registerTextureAnimationAccessories();
        const S_DX9_GD_VERTEX_ELEMENT elements[2] = {{0, 0, 3, 0, 0, 0}, {0, 16, 1, 0, 5, 0}};
        declaration = device->getVertexDeclaration(elements, 2);
        ASSERT_NE(declaration, nullptr);
    }
    void releaseExtras() override {
        device->setTextureStage(0, nullptr);
        safeRelease(quad);
        if (declaration) declaration->release();
        if (texture) texture->release();
    }

    void loadTexture(std::uint32_t log2Width, std::uint32_t log2Height, const Texels& texels) {
        const std::vector<std::uint8_t> file =
            z64test::v9tSingleTexture(log2Width, log2Height, texels);
        CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
        texture = device->loadTexture(&stream, 0, 16);
        ASSERT_NE(texture, nullptr);
        ASSERT_EQ(texture->m_count, 1u);
    }
    // A quad over the whole target with coordinates 0..u across and 0..v down.
    void makeQuad(float u, float v) {
        const float vertices[4][6] = {{-1, 1, 0.5f, 1, 0, 0},
                                      {1, 1, 0.5f, 1, u, 0},
                                      {-1, -1, 0.5f, 1, 0, v},
                                      {1, -1, 0.5f, 1, u, v}};
        quad = device->createVertexStream(vertices, sizeof vertices, 0);
        ASSERT_NE(quad, nullptr);
    }
    void setTimer(float x, float y) {
        const float v[4] = {x, y, 3600.0f, 0.0f};
        setCachedShaderVector(manager->block(SM::BLOCK_GLOBAL), SM::G_TIMER, v);
    }

    // One frame of the quad through the shader, checked against the golden image.
    void drawAndCheck(CShader* shader, const char* name) {
        ASSERT_TRUE(device->beginScene(15, kBackground, 1.0f, 0));
        device->setCullMode(d3d9::D3DCULL_NONE);
        setZEnableCached(device, false);
        setAlphaBlendEnableCached(device, 0, false);
        device->setAlphaTestEnable(false);
        ASSERT_TRUE(shader->activate());
        ASSERT_GT(shader->getTechniqueCount(), 0u);
        ASSERT_TRUE(shader->setTechnique(0));
        ASSERT_TRUE(shader->commit());
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        d3d()->SetVertexShaderConstantF(0, identity, 4);
        device->setTextureStage(0, texture->m_textures[0]);
        device->setVertexDeclaration(declaration);
        device->setVertexStream(0, quad, 24, 0);
        device->drawPrimitive(4, 0, 4);
        shader->clearTechnique();
        EXPECT_EQ(calls("NoDraw("), std::vector<std::string>{});
        device->endScene();

        std::vector<std::uint8_t> rgb(std::size_t{kSize} * kSize * 3);
        ASSERT_TRUE(device->captureBackBuffer(rgb.data()));
        z64test::GoldenFrame frame;
        frame.name = name;
        frame.width = frame.height = kSize;
        frame.bgra.resize(std::size_t{kSize} * kSize * 4);
        for (unsigned y = 0; y < kSize; ++y)
            for (unsigned x = 0; x < kSize; ++x) {
                const std::uint8_t* p = &rgb[3 * ((kSize - 1 - y) * kSize + x)];
                std::uint8_t* q = &frame.bgra[4 * (y * kSize + x)];
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
                q[3] = 0xFF;
            }
        const std::string failure = z64test::goldenCheck(
            frame, z64test::sourceRoot() / "src/gfx/shader/testdata" / (std::string(name) + ".png"),
            std::filesystem::current_path() / "golden_output");
        EXPECT_TRUE(failure.empty()) << failure;
    }

    CDX9VertexDeclaration* declaration = nullptr;
    CDX9VertexStream* quad = nullptr;
    CDX9TexContext* texture = nullptr;
};

TEST_F(TextureAnimationPictureTest, AScrollingTextureMovesWithTheTimer) {
    loadTexture(4, 4, scrollTexels());
    makeQuad(1, 1);
    CShader* shader = makeShader<CStandardShader>(picturePlan("TexAnimationColor0"));
    ASSERT_NE(shader, nullptr);
    const float scroll[4] = {0.5f, 0.25f, 0, 0};
    ASSERT_TRUE(
        shader->ownBlock()->setValue(static_cast<std::uint32_t>(shader->ownParameterIndex("txC0")),
                                     SHADER_PARAM_FLOAT4, scroll));
    // 0.5 s: (0.25, 0.125); 3601.5 s: (0.75, 0.375).
    setTimer(0.5f, 0);
    drawAndCheck(shader, "texture_animation_scroll_early");
    setTimer(1.5f, 1);
    drawAndCheck(shader, "texture_animation_scroll_late");
}

TEST_F(TextureAnimationPictureTest, AFrameSheetShowsOneCellAtATime) {
    loadTexture(4, 3, sheetTexels());
    makeQuad(0.25f, 0.5f);
    CShader* shader = makeShader<CStandardShader>(picturePlan("TexAnimationColor0"));
    ASSERT_NE(shader, nullptr);
    const float sheet[4] = {4, 2, 0.1f, 0};
    ASSERT_TRUE(shader->ownBlock()->setValue(
        static_cast<std::uint32_t>(shader->ownParameterIndex("txCrC0")), SHADER_PARAM_FLOAT4,
        sheet));
    setTimer(0, 0);
    drawAndCheck(shader, "texture_animation_sheet_frame0");
    setTimer(0.55f, 0);  // frame 5: column 1 of row 1
    drawAndCheck(shader, "texture_animation_sheet_frame5");
}

}  // namespace texture_animation_picture_test
}  // namespace mgfx
