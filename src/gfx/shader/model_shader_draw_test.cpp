// The sample general model shader on the rasteriser: a rigid submesh's draw steps as the scene
// takes them (skinning mode, draw-state word with its material, lighting record with the texture
// set, commit) light a triangle with the view's directional light and ambient.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/raster.h"
#include "system/mgfx/streams.h"
#include "testing/known_answer.h"
#include "testing/v9t_writer.h"

namespace mgfx {
namespace {

// Draws one triangle with a compiled sample shader on the software rasteriser and compares a
// single pixel with a colour worked out by hand. The fixture prepares the vertex stream, its
// declaration and a white texture. The draw helper sets light and ambient, takes the shader
// through its steps from activation to commit, then reads the back buffer. The shader's program
// words are checked first, so the test skips when the rasteriser does not know them.
std::vector<std::uint8_t> sampleShaderBytes(const char* file) {
    std::ifstream in(z64test::sourceRoot() / "sample-data/Data/Win32/Shader" / file,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program words of the compiled shader of a constant map.
std::vector<std::uint32_t> programOf(const SShaderConstantMap* map) {
    // A map without a shader gives an empty list, which the test reports as a failure and not as a
    // skip.
    if (!map || !map->shader) return {};
    const auto* compiled =
        static_cast<const CDX9ShaderConstTable*>(static_cast<CResource*>(map->shader));
    if (!compiled->m_constants) return {};
    const auto& words = compiled->m_constants->blob().words;
    // Word 4 is read as the length of the program, which ends one word before the end of the blob.
    // With 20 words and a length of 10, the words at indexes 9 to 18 are returned.
    const std::size_t count = words.size() > 4 ? words[4] : 0;
    // The program and the one word after it must fit in the blob, otherwise the start iterator
    // would lie before the first word.
    if (count + 1 > words.size()) return {};
    return {words.end() - 1 - static_cast<std::ptrdiff_t>(count), words.end() - 1};
}

class ModelShaderDrawTest : public testing::ShaderFixture {
protected:
    void configure(S_DX9_GD_CREATE_PARAM&, d3d9::Script& script) override {
        script.rasterize = true;
    }
    void SetUp() override {
        ShaderFixture::SetUp();
        // A failed ASSERT in the base only leaves the base's own SetUp, so this check keeps the
        // lines below from using a device that was not made.
        if (HasFatalFailure()) return;
        // A triangle facing the camera on the left half of the target, outside the unit square
        // that the shadow matrix (identity without a mapper) maps onto the shadow map.
        struct Vertex {
            float position[3], normal[3];
        };
        // The normals point straight against the light direction (0, 0, 1) used in draw, so the
        // directional light counts in full.
        const Vertex mesh[3] = {{{-0.9f, 0.9f, 0.5f}, {0, 0, -1}},
                                {{-0.1f, 0.9f, 0.5f}, {0, 0, -1}},
                                {{-0.9f, -0.9f, 0.5f}, {0, 0, -1}}};
        stream = device->createVertexStream(mesh, sizeof mesh, 0);
        // The normal starts at byte 12, after the three position floats; one vertex is 24 bytes,
        // the stride that draw passes with the stream.
        const S_DX9_GD_VERTEX_ELEMENT elements[2] = {{0, 0, 2, 0, 0, 0}, {0, 12, 2, 0, 3, 0}};
        declaration = device->getVertexDeclaration(elements, 2);
        ASSERT_NE(stream, nullptr);
        ASSERT_NE(declaration, nullptr);
        // White texels multiply the lit colour by one, so the expected values need no texture
        // term.
        const std::vector<std::uint8_t> white =
            z64test::v9tSingleTexture(0, 0, {255, 255, 255, 255});
        CByteArrayInputStream in;
        in.setBuffer(white.data(), 0, static_cast<std::uint32_t>(white.size()));
        textures = device->loadTexture(&in, 0, 0x7FFFFFFF);
        ASSERT_NE(textures, nullptr);
    }
    // SetUp may stop before all three objects exist, so null members have to be tolerated here.
    void releaseExtras() override {
        safeRelease(stream);
        if (declaration) declaration->release();
        safeRelease(textures);
    }

    // Draws the triangle as a rigid submesh with one colour texture (kind 1, texture 0) under
    // one directional light travelling away from the camera; answers the colour at its centre.
    std::vector<std::uint8_t> draw(CShader* shader, const float lightColour[4],
                                   const float ambient[4], const float material[16]) {
        // The first four floats are the direction and the next four the colour.
        const float light[8] = {0, 0, 1, 0, lightColour[0], lightColour[1], lightColour[2], 1};
        view.lightCounts[LIGHT_DIRECTIONAL] = 1;
        view.lights[LIGHT_DIRECTIONAL] = light;
        for (int i = 0; i < 4; ++i) view.ambient[i] = ambient[i];
        manager->setView(&view);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The identity in palette entry 0 leaves the vertices where the mesh puts them.
        storeMatrix3x4Transposed(manager->paletteStorage(), 0, identity);

        std::uint8_t layout[CShader::kLayoutBytes] = {};
        layout[0] = 1;     // one record
        layout[4] = 0xFF;  // no special record
        layout[5] = 0xFF;
        layout[8 + 4] = 1;  // record 0: texture 0, coordinate set 0, kind 1

        EXPECT_TRUE(device->beginScene(0x8, 0xFF000000u, 1.0f, 0));
        // With depth test, blending and alpha test off, the pixel read back is the shader's output
        // alone.
        setZEnableCached(device, false);
        setAlphaBlendEnableCached(device, 0, false);
        device->setAlphaTestEnable(false);
        device->setCullMode(1);
        EXPECT_TRUE(shader->activate());
        EXPECT_TRUE(shader->setTechnique(0));
        EXPECT_TRUE(shader->applyModeState(0, 1, 0x20, 0));
        EXPECT_TRUE(shader->applyDrawStateWord(0x1, material));
        EXPECT_TRUE(shader->applySceneState(layout, textures, 0));
        // The commit follows all the state steps and precedes the draw, so the draw sees the
        // material, light and texture set above.
        EXPECT_TRUE(shader->commit());
        device->setVertexDeclaration(declaration);
        device->setVertexStream(0, stream, 24, 0);
        device->drawPrimitive(3, 0, 3);
        shader->clearTechnique();
        shader->endItem();
        EXPECT_EQ(calls("NoDraw("), std::vector<std::string>{});
        device->endScene();
        // The view points at the local light array, which ends with this call, so the pointer and
        // the count are cleared and the view is handed over again.
        view.lights[LIGHT_DIRECTIONAL] = nullptr;
        view.lightCounts[LIGHT_DIRECTIONAL] = 0;
        manager->setView(&view);

        const std::uint32_t w = display.width, h = display.height;
        std::vector<std::uint8_t> rgb(std::size_t{w} * h * 3);
        EXPECT_TRUE(device->captureBackBuffer(rgb.data()));
        // The centre (-0.63, 0.3); rows come bottom-up.
        const std::uint32_t x = w * 37 / 200, y = h * 35 / 100;
        // On a 200 by 100 target x is 37 and y is 35, so the row from the bottom is 64 and the
        // byte offset is 3 * (64 * 200 + 37) = 38511.
        const std::uint8_t* p = &rgb[3 * ((h - 1 - y) * w + x)];
        return {p[0], p[1], p[2]};
    }

    CDX9VertexStream* stream = nullptr;
    CDX9VertexDeclaration* declaration = nullptr;
    CDX9TexContext* textures = nullptr;
};

TEST_F(ModelShaderDrawTest, GeneralShaderLightsARigidTriangle) {
    vantor::VNShaderBase* shader =
        makeShader<vantor::VNShaderBase>(sampleShaderBytes("model_general.zsb"));
    ASSERT_NE(shader, nullptr);
    const std::vector<std::uint32_t> vertex = programOf(shader->vertexMap(0));
    const std::vector<std::uint32_t> pixel = programOf(shader->pixelMap(0));
    // Empty programs must fail here, before the skip below could hide a blob that was not read.
    ASSERT_FALSE(vertex.empty());
    ASSERT_FALSE(pixel.empty());
    if (!d3d9::raster::knowsVertexProgram(vertex.data(), vertex.size()) ||
        !d3d9::raster::knowsPixelProgram(pixel.data(), pixel.size()))
        GTEST_SKIP() << "the stand-in does not run the lit programs yet";

    struct Case {
        const char* what;
        float light[4], ambient[4], diffuse[4];
        std::uint8_t expected[3];
    };
    // Each channel is (light + ambient) * diffuse * 255. In the first case red is 0.75 * 255 =
    // 191, green 0.5 * 255 = 127.5 and blue 0.25 * 255 = 64. Halving the diffuse red in the last
    // case gives 0.375 * 255 = 96.
    const Case cases[] = {
        {"direct and ambient light",
         {0.5f, 0.25f, 0, 1},
         {0.25f, 0.25f, 0.25f, 1},
         {1, 1, 1, 1},
         {191, 128, 64}},
        {"ambient alone", {0, 0, 0, 1}, {0.25f, 0.25f, 0.25f, 1}, {1, 1, 1, 1}, {64, 64, 64}},
        {"the material colour",
         {0.5f, 0.25f, 0, 1},
         {0.25f, 0.25f, 0.25f, 1},
         {0.5f, 1, 1, 1},
         {96, 128, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Floats 4 to 15 stay zero, so the result depends on the diffuse colour alone.
        float material[16] = {};
        for (int i = 0; i < 4; ++i) material[i] = c.diffuse[i];
        const std::vector<std::uint8_t> colour = draw(shader, c.light, c.ambient, material);
        ASSERT_EQ(colour.size(), 3u);
        // A tolerance of one step covers rounding, as with 127.5, which may become 127 or 128.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(colour[i], c.expected[i], 1) << i;
    }
}

}  // namespace
}  // namespace mgfx
