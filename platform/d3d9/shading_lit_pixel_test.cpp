// Tests of the lit pixel programs (texture, fog and the shadow test), the parameter checks of the
// four lit programs, the span path leaving them alone, and a lit skinned draw with a depth test
// through the device. Expected values are worked by hand in the comments.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_test_support.h"
#include "platform/d3d9/program_bench_test_support.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/raster_span.h"
#include "testing/code_blob_writer.h"

namespace d3d9::raster {
namespace shading_lit_pixel_test {

using testing::ProgramBench;

constexpr DWORD kNone = kNoRegister;
constexpr float kLitPixelTolerance = 1e-5f;

// A 1 x 1 A8R8G8B8 texture.
struct LitTexel {
    std::uint8_t bytes[4];
    Texture texture;
    LitTexel(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) : bytes{b, g, r, a} {
        texture.format = D3DFMT_A8R8G8B8;
        texture.levelCount = 1;
        texture.levels[0] = TextureLevel{bytes, 4, 1, 1};
    }
};

struct LitPixelCase {
    const char* what;
    std::vector<DWORD> words;
    float fogAmount;    // colour 1's alpha
    float shadow[4];    // texture coordinate set 1
    float expected[4];  // r, g, b, a
};

// Colour 0 (0.5, 1.5, 0.25, 0.8), so v = (0.5, 1, 0.25, 0.8); colour 1 rgb (0.75, 0.5, 0.125);
// sampler 2 a texel (0.8, 0.4, 0.2, ta); the fog colour c7 = (0.2, 0.4, 0.6); sampler 5 the
// shadow map, one texel of red 128 (0.50196); the bias c9.x = 0.05, so a point is in shadow when
// z / w > 0.55196.
TEST(LitPixelPrograms, TextureFogAndShadow) {
    const float ta = 128.0f / 255.0f;
    const std::vector<DWORD> plain = {kPixelLitTexture, kNone, kNone};
    const std::vector<DWORD> shadowed = {kPixelLitTextureShadow, kNone, kNone, 5, 9};
    const float v[4] = {0.5f, 1, 0.25f, 0.8f};
    // clang-format off
    const LitPixelCase cases[] = {
        {"no texture, no fog", plain, 1.0f, {}, {v[0], v[1], v[2], v[3]}},
        {"texture", {kPixelLitTexture, 2, kNone}, 1.0f, {}, {0.4f, 0.4f, 0.05f, 0.8f * ta}},
        {"fog amount 0", {kPixelLitTexture, 2, 7}, 0.0f, {}, {0.4f, 0.4f, 0.05f, 0.8f * ta}},
        {"fog amount 1", {kPixelLitTexture, 2, 7}, 1.0f, {}, {0.2f, 0.4f, 0.6f, 0.8f * ta}},
        // rgb + (fog - rgb) / 2.
        {"fog amount 0.5", {kPixelLitTexture, 2, 7}, 0.5f, {}, {0.3f, 0.4f, 0.325f, 0.8f * ta}},
        {"fog amount clamps", {kPixelLitTexture, 2, 7}, 1.5f, {}, {0.2f, 0.4f, 0.6f, 0.8f * ta}},
        {"lit: in front of the caster", shadowed, 0.0f, {0.5f, 0.5f, 0.5f, 1},
         {v[0], v[1], v[2], v[3]}},
        {"lit: behind within the bias", shadowed, 0.0f, {0.5f, 0.5f, 0.55f, 1},
         {v[0], v[1], v[2], v[3]}},
        // v - colour 1, clamped: (0.5 - 0.75, 1 - 0.5, 0.25 - 0.125).
        {"shadowed: behind past the bias", shadowed, 0.0f, {0.5f, 0.5f, 0.555f, 1},
         {0, 0.5f, 0.125f, 0.8f}},
        {"shadowed: divided by w", shadowed, 0.0f, {1, 1, 1.12f, 2}, {0, 0.5f, 0.125f, 0.8f}},
        {"lit: w zero", shadowed, 0.0f, {0.5f, 0.5f, 0.9f, 0}, {v[0], v[1], v[2], v[3]}},
        {"lit: w negative", shadowed, 0.0f, {-0.5f, -0.5f, -0.9f, -1}, {v[0], v[1], v[2], v[3]}},
        // The map wraps: without the bounds these points would read the texel.
        {"lit: right of the map", shadowed, 0.0f, {1.25f, 0.5f, 0.9f, 1},
         {v[0], v[1], v[2], v[3]}},
        {"lit: above the map", shadowed, 0.0f, {0.5f, -0.1f, 0.9f, 1}, {v[0], v[1], v[2], v[3]}},
        // (0, 0.5, 0.125) * (0.8, 0.4, 0.2) = (0, 0.2, 0.025), then half the fog.
        {"shadowed, textured and fogged", {kPixelLitTextureShadow, 2, 7, 5, 9}, 0.5f,
         {0.5f, 0.5f, 0.9f, 1}, {0.1f, 0.3f, 0.3125f, 0.8f * ta}},
    };
    // clang-format on
    const LitTexel texel(128, 204, 102, 51), map(255, 128, 0, 0);
    for (const LitPixelCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramBench f;
        f.pc(7, 0.2f, 0.4f, 0.6f, 0.9f);
        f.pc(9, 0.05f, 0, 0, 0);
        f.shading.textures[2] = &texel.texture;
        f.shading.textures[5] = &map.texture;
        f.pixelProgram(c.words);
        PixelInput in{};
        const float colour0[4] = {0.5f, 1.5f, 0.25f, 0.8f};
        const float colour1[4] = {0.75f, 0.5f, 0.125f, c.fogAmount};
        for (int k = 0; k < 4; ++k) {
            in.varyings[kColor0 + k] = colour0[k];
            in.varyings[kColor1 + k] = colour1[k];
            in.varyings[kTex1 + k] = c.shadow[k];
        }
        in.varyings[kTex0] = in.varyings[kTex0 + 1] = 0.5f;
        float color[4] = {};
        ASSERT_TRUE(shadePixel(f.shading, in, color));
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(color[k], c.expected[k], kLitPixelTolerance) << k;
    }
}

TEST(LitPixelPrograms, ProgramsOutOfRangeAreUnknownAndDrawNothing) {
    struct Case {
        bool vertex;
        std::vector<DWORD> words;
        bool known;
    };
    // kVertexLit {m, p, skin, dir, pos, col, att, amb, diff, fog, s} with one word changed.
    const auto lit = [](std::size_t at, DWORD value) {
        std::vector<DWORD> w = {kVertexLit, 0, 4, 1, 10, 11, 15, 20, 24, 25, 26, 27};
        w[at] = value;
        return w;
    };
    const Case cases[] = {
        {true, {kVertexSkinned, 0, 0}, true},
        {true, {kVertexSkinned, 1020, 1021}, true},  // c1020..c1023; bone 0 at c1021..c1023
        {true, {kVertexSkinned, 1021, 0}, false},    // the matrix leaves the file
        {true, {kVertexSkinned, 0, 1022}, false},    // bone 0 leaves the file
        {true, {kVertexSkinned, 0, kNone}, false},   // the palette is required
        {true, {kVertexSkinned, 0}, false},          // too few words
        {true, {kVertexSkinned, 0, 0, 0}, false},    // too many
        {true, {kVertexSkinnedDepth, 1020, 1021}, true},
        {true, {kVertexSkinnedDepth, 1021, 0}, false},
        {true, {kVertexSkinnedDepth, 0, 1022}, false},
        {true, lit(0, kVertexLit), true},
        {true, lit(3, 0), true},   // rigid
        {true, lit(3, 2), false},  // skin neither 0 nor 1
        {true, lit(1, 1020), true},
        {true, lit(1, 1021), false},
        {true, lit(2, 1021), true},
        {true, lit(2, 1022), false},
        {true, lit(4, 1023), true},
        {true, lit(4, 1024), false},
        {true, lit(4, kNone), false},
        {true, lit(5, 1020), true},  // point lights c1020..c1023
        {true, lit(5, 1021), false},
        {true, lit(6, 1019), true},  // colours c1019..c1023
        {true, lit(6, 1020), false},
        {true, lit(7, 1020), true},
        {true, lit(7, 1021), false},
        {true, lit(8, 1024), false},
        {true, lit(8, kNone), false},
        {true, lit(9, 1023), true},
        {true, lit(9, 1024), false},
        {true, lit(10, kNone), true},
        {true, lit(10, 1024), false},
        {true, lit(11, kNone), true},
        {true, lit(11, 1020), true},
        {true, lit(11, 1021), false},  // the shadow matrix leaves the file
        {true, {kVertexLit, 0, 4, 1, 10, 11, 15, 20, 24, 25, 26}, false},
        {true, {kVertexLit, 0, 4, 1, 10, 11, 15, 20, 24, 25, 26, 27, 0}, false},
        {false, {kPixelLitTexture, kNone, kNone}, true},
        {false, {kPixelLitTexture, 15, 1023}, true},
        {false, {kPixelLitTexture, 16, kNone}, false},  // sampler past 15
        {false, {kPixelLitTexture, 0, 1024}, false},    // fog colour past the file
        {false, {kPixelLitTexture, 0}, false},
        {false, {kPixelLitTexture, 0, 0, 0}, false},
        {false, {kPixelLitTextureShadow, kNone, kNone, 15, 1023}, true},
        {false, {kPixelLitTextureShadow, 16, kNone, 0, 0}, false},
        {false, {kPixelLitTextureShadow, 0, 1024, 0, 0}, false},
        {false, {kPixelLitTextureShadow, 0, 0, 16, 0}, false},     // shadow sampler past 15
        {false, {kPixelLitTextureShadow, 0, 0, kNone, 0}, false},  // the map is required
        {false, {kPixelLitTextureShadow, 0, 0, 0, 1024}, false},   // bias past the file
        {false, {kPixelLitTextureShadow, 0, 0, 0, kNone}, false},
        {false, {kPixelLitTextureShadow, 0, 0, 0}, false},
        {false, {kVertexSkinned, 0, 0}, false},  // a vertex program
        {true, {kPixelLitTexture, kNone, kNone}, false},
    };
    for (const Case& c : cases) {
        std::string words;
        for (DWORD w : c.words) words += std::to_string(w) + " ";
        SCOPED_TRACE(words);
        const bool known = c.vertex ? knowsVertexProgram(c.words.data(), c.words.size())
                                    : knowsPixelProgram(c.words.data(), c.words.size());
        EXPECT_EQ(known, c.known);
        if (known) continue;
        // Unknown programs give no position and no pixel, whatever the registers hold.
        ProgramBench f;
        for (float& x : f.vertexF) x = 1.0f;
        for (float& x : f.pixelF) x = 1.0f;
        if (c.vertex) {
            f.vertexProgram(c.words);
            VertexInput in{{1, 2, 3, 1}, {}};
            in.weightCount = 1;
            in.blendWeights[0] = 1.0f;
            VertexOutput out{};
            for (float& p : out.position) p = 7.0f;
            shadeVertex(f.shading, in, out);
            for (float p : out.position) EXPECT_EQ(p, 0.0f);
        } else {
            f.pixelProgram(c.words);
            PixelInput in{};
            float color[4];
            EXPECT_FALSE(shadePixel(f.shading, in, color));
        }
    }
}

// With no depth test and one target the span path takes the colour program, but leaves the lit
// programs to the per-pixel path.
TEST(LitPixelPrograms, SpanPathLeavesTheLitProgramsToThePerPixelPath) {
    setSpanPath(true);  // the default
    std::vector<std::uint8_t> bits(16 * 16 * 4);
    const std::vector<DWORD> programs[] = {{kPixelColor},
                                           {kPixelLitTexture, kNone, kNone},
                                           {kPixelLitTextureShadow, kNone, kNone, 0, 0}};
    for (const std::vector<DWORD>& words : programs) {
        SCOPED_TRACE(words[0]);
        ProgramBench f;
        f.pixelProgram(words);
        DrawState state;
        state.colour[0] = Image{bits.data(), 64, 16, 16, D3DFMT_A8R8G8B8};
        state.viewport = D3DVIEWPORT9{0, 0, 16, 16, 0.0f, 1.0f};
        state.shading = f.shading;
        detail::RasterContext ctx;
        ASSERT_TRUE(detail::rasterDecodeStates(state, ctx));
        detail::RasterSpanPlan plan;
        const bool taken = detail::rasterPlanSpans(ctx, plan);
#if defined(__SSE2__)
        EXPECT_EQ(taken, words[0] == kPixelColor);
#else
        EXPECT_FALSE(taken);
#endif
    }
}

// ---------------------------------------------------------------------------------------------
// A lit skinned draw through the device

struct LitDrawVertex {
    float x, y, z;
    float weights[2];
    std::uint8_t indices[4];
    float normal[3];
};
static_assert(sizeof(LitDrawVertex) == 36);

using LitDrawTest = testing::KeepingDeviceTest;

// Two quads on a 64 x 32 target with a D24S8 depth surface cleared to 1. Quad A, pixels [2, 10)
// x [4, 12) at z 0.25, is half on bone 0 (moves x by 8) and half on bone 1 (the identity), so it
// lands on [6, 14). Quad B, [10, 20) x [8, 16) at z 0.25, is on bone 2 (moves z by 0.5), so it
// lies behind A and the depth test keeps A where they meet.
TEST_F(LitDrawTest, SkinnedLitQuadsKeepTheNearerOne) {
    device->script().rasterize = true;
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    keep(back);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(64, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 0,
                                                &depth, nullptr),
              D3D_OK);
    keep(depth);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);

    // kVertexLit {m 0, p 4, skinned, dir 20, pos 21, col 25, att 30, amb 34, diff 35, fog 36}.
    const std::vector<std::uint8_t> vsBlob = z64test::codeBlobWithProgram(
        false, 3, 0, {}, {kVertexLit, 0, 4, 1, 20, 21, 25, 30, 34, 35, 36, kNoRegister});
    const std::vector<std::uint8_t> psBlob =
        z64test::codeBlobWithProgram(true, 3, 0, {}, {kPixelLitTexture, kNoRegister, 3});
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(vsBlob.data()),
                                         static_cast<UINT>(vsBlob.size()), &vs),
              D3D_OK);
    keep(vs);
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(psBlob.data()),
                                        static_cast<UINT>(psBlob.size()), &ps),
              D3D_OK);
    keep(ps);

    // Clip from pixels: (x / 32 - 1, 1 - y / 16, z, 1).
    const float vertexConstants[][4] = {
        {1.0f / 32, 0, 0, -1}, {0, -1.0f / 16, 0, 1}, {0, 0, 1, 0},   {0, 0, 0, 1},
        {1, 0, 0, 8},          {0, 1, 0, 0},          {0, 0, 1, 0},      // bone 0
        {1, 0, 0, 0},          {0, 1, 0, 0},          {0, 0, 1, 0},      // bone 1
        {1, 0, 0, 0},          {0, 1, 0, 0},          {0, 0, 1, 0.5f}};  // bone 2
    ASSERT_EQ(device->SetVertexShaderConstantF(0, vertexConstants[0], 13), D3D_OK);
    // The light travels along (0, -4, 3) / 5: facing 0.6 on the normal (0, 0, -1).
    const float light[4] = {0, -4, 3, 0}, colour[4] = {0.6f, 0.4f, 0.8f, 0};
    const float ambient[4] = {0.2f, 0.1f, 0, 0}, fog[4] = {0, 0.25f, 0, 0};
    device->SetVertexShaderConstantF(20, light, 1);
    device->SetVertexShaderConstantF(25, colour, 1);
    device->SetVertexShaderConstantF(34, ambient, 1);
    device->SetVertexShaderConstantF(36, fog, 1);
    const float fogColour[4] = {1, 1, 1, 1};
    device->SetPixelShaderConstantF(3, fogColour, 1);

    IDirect3DVertexDeclaration9* declaration = nullptr;
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {0, 20, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
        {0, 24, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
        D3DDECL_END()};
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    keep(declaration);
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->SetRenderState(D3DRS_ZENABLE, 1);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    const auto quad = [&](float left, float top, float right, float bottom, float w0,
                          std::uint8_t i0, std::uint8_t i1, const float material[4]) {
        const float xs[2] = {left - 0.5f, right - 0.5f}, ys[2] = {top - 0.5f, bottom - 0.5f};
        LitDrawVertex corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = {xs[k % 2], ys[k / 2], 0.25f, {w0, 1 - w0}, {i0, i1, 0, 0}, {0, 0, -1}};
        IDirect3DVertexBuffer9* vb = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(sizeof corners, 0, 0, D3DPOOL_MANAGED, &vb, nullptr),
                  D3D_OK);
        keep(vb);
        void* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, corners, sizeof corners);
        vb->Unlock();
        device->SetStreamSource(0, vb, 0, sizeof(LitDrawVertex));
        device->SetVertexShaderConstantF(35, material, 1);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    };
    const float white[4] = {1, 1, 1, 1}, green[4] = {0, 1, 0.5f, 1};
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    quad(2, 4, 10, 12, 0.5f, 0, 1, white);
    quad(10, 8, 20, 16, 1.0f, 2, 0, green);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    // Colour 0 = ambient + 0.6 * colour = (0.56, 0.34, 0.48) times the material; fogged a
    // quarter towards white: A (0.67, 0.505, 0.61) -> bytes 171, 129, 156; B (0, 0.34, 0.24)
    // -> (0.25, 0.505, 0.43) -> 64, 129, 110.
    const D3DCOLOR colourA = 0xFF000000u | 171u << 16 | 129u << 8 | 156u;
    const D3DCOLOR colourB = 0xFF000000u | 64u << 16 | 129u << 8 | 110u;
    for (UINT y = 0; y < 32; ++y)
        for (UINT x = 0; x < 64; ++x) {
            const bool inA = x >= 6 && x < 14 && y >= 4 && y < 12;
            const bool inB = x >= 10 && x < 20 && y >= 8 && y < 16;
            const D3DCOLOR expected = inA ? colourA : inB ? colourB : 0xFF000000u;
            ASSERT_EQ(testing::pixel32(back, x, y), expected) << x << "," << y;
        }
}

}  // namespace shading_lit_pixel_test
}  // namespace d3d9::raster
