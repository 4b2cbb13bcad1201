// The shadow casters' programs: the depth-carrying transform and the grey depth pixel program,
// on their own and drawn into an A8R8G8B8 target with the alpha test cutting a caster out.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9_test_support.h"
#include "platform/d3d9/program_bench_test_support.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/snapshots.h"
#include "testing/code_blob_writer.h"

namespace d3d9 {
namespace shadow_programs_test {

using raster::kColor0;
using raster::kTex0;
using raster::kTex1;
using raster::kVaryings;

using testing::ProgramBench;

// Runs one vertex through the plain and the depth-carrying program and compares the outputs.
// Positions must agree exactly, while the second texture set of the depth program carries clip z
// and w for the pixel program to divide.
TEST(ShadowPrograms, DepthTransformMatchesTheTransformAndHandsOnClipZAndW) {
    ProgramBench f;
    // Columns at c8..c11: x = px + 10 pw, y = 2 py, z = 0.5 pz + 1, w = pz.
    f.vc(8, 1, 0, 0, 10);
    // Each register holds one matrix column and is dotted with the row vector p, so c8 = (1, 0, 0,
    // 10) gives x = px + 10 pw. The program word 8 below names the first of these four registers.
    f.vc(9, 0, 2, 0, 0);
    f.vc(10, 0, 0, 0.5f, 1);
    f.vc(11, 0, 0, 1, 0);
    // Palette entry c4..c6: x + 5, y, z - 1.
    f.vc(4, 1, 0, 0, 5);
    // A palette entry takes three registers, not four, because w is carried through unchanged.
    f.vc(5, 0, 1, 0, 0);
    f.vc(6, 0, 0, 1, -1);
    raster::VertexInput in{{1.0f, 2.0f, 3.0f, 1.0f}, {}};
    // Each slot gets its own multiple of 1/16, which a float holds exactly, so a swapped or
    // dropped varying shows up in the exact comparison below.
    for (int k = 0; k < kVaryings; ++k) in.varyings[k] = 0.0625f * static_cast<float>(k + 1);
    // kNoRegister leaves the palette step out; 4 names the first palette register, c4.
    for (const DWORD palette : {kNoRegister, DWORD{4}}) {
        SCOPED_TRACE(palette);
        raster::VertexOutput plain{}, depth{};
        f.vertexProgram({kVertexTransform, 8, palette});
        raster::shadeVertex(f.shading, in, plain);
        f.vertexProgram({kVertexTransformDepth, 8, palette});
        raster::shadeVertex(f.shading, in, depth);
        // Compared with EXPECT_EQ, not a tolerance: both programs have to reach the same bits, not
        // merely close values.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(depth.position[k], plain.position[k]) << k;
        // p = (1, 2, 3, 1): z 2.5, w 3; with the palette p = (6, 2, 2, 1): z 2, w 2.
        const float z = palette == kNoRegister ? 2.5f : 2.0f;
        // The palette comes before the matrix: z = 3 - 1 = 2, then 0.5 * 2 + 1 = 2. The other
        // order would give 2.5 - 1 = 1.5 and fail.
        const float w = palette == kNoRegister ? 3.0f : 2.0f;
        EXPECT_FLOAT_EQ(depth.position[2], z);
        // The last two components are constants, so set 1 is fully written and nothing of the
        // input's set 1 remains in it.
        const float set1[4] = {z, w, 0.0f, 1.0f};
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(depth.varyings[kTex1 + k], set1[k]) << k;
        // Everything else passes on as the plain transform passes it.
        for (int k = 0; k < kTex1; ++k) EXPECT_EQ(depth.varyings[k], in.varyings[k]) << k;
    }
}

// Feeds the pixel program z and w directly, without a vertex stage, and checks grey = z / w
// clamped to 0..1, plus the source of alpha.
TEST(ShadowPrograms, DepthGreyWritesZOverWAndTakesAlphaFromItsSampler) {
    // Sampler 3's texture: one texel of alpha 64 (red 255, which must not show).
    std::vector<std::uint8_t> texel = {0, 0, 255, 64};  // B, G, R, A
    raster::Texture texture;
    texture.format = D3DFMT_A8R8G8B8;
    texture.levelCount = 1;
    // The level points into the vector's storage, so texel has to outlive the cases and must not
    // be resized.
    texture.levels[0].bits = texel.data();
    texture.levels[0].pitch = 4;
    texture.levels[0].width = texture.levels[0].height = 1;
    // The sampler is also the program's second word; with kNoRegister no texture is read and alpha
    // is 1.
    struct Case {
        const char* what;
        DWORD sampler;
        float z, w;
        float grey, alpha;
    };
    // The clamps are seen in 3 / 2 = 1.5 -> 1 and -1 / 2 = -0.5 -> 0. A w of zero has to give 0,
    // not an infinity that would clamp to 1.
    const Case cases[] = {
        {"half", kNoRegister, 1.0f, 2.0f, 0.5f, 1.0f},
        {"near", kNoRegister, 0.0f, 4.0f, 0.0f, 1.0f},
        {"past far clamps", kNoRegister, 3.0f, 2.0f, 1.0f, 1.0f},
        {"negative clamps", kNoRegister, -1.0f, 2.0f, 0.0f, 1.0f},
        {"w zero", kNoRegister, 1.0f, 0.0f, 0.0f, 1.0f},
        {"alpha-tested", 3, 0.75f, 1.0f, 0.75f, 64.0f / 255.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramBench f;
        // Bound in every case, though only the last names sampler 3; the others thereby show that
        // a bound texture leaves alpha at 1.
        f.shading.textures[3] = &texture;
        f.pixelProgram({kPixelDepthGrey, c.sampler});
        raster::PixelInput in{};
        // 0.3 matches none of the expected greys or alphas, so a program that used the vertex
        // colour would fail.
        for (int k = 0; k < 4; ++k) in.varyings[kColor0 + k] = 0.3f;  // not read
        in.varyings[kTex0] = in.varyings[kTex0 + 1] = 0.5f;
        // Same layout as the depth transform writes: z in the first component of set 1, w in the
        // second.
        in.varyings[kTex1] = c.z;
        in.varyings[kTex1 + 1] = c.w;
        float color[4] = {};
        ASSERT_TRUE(raster::shadePixel(f.shading, in, color));
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(color[k], c.grey, 1e-6f) << k;
        EXPECT_NEAR(color[3], c.alpha, 1e-6f);
    }
}

// Checks which word lists are accepted. A depth transform is three words: program, first matrix
// register, first palette register. A grey depth program is two: program and sampler.
TEST(ShadowPrograms, ProgramWordsAreChecked) {
    struct Case {
        bool vertex;
        std::vector<DWORD> words;
        bool known;
    };
    const DWORD none = kNoRegister;
    // The limits count whole ranges: a matrix at 1020 uses c1020..c1023 and fits, while 1021 would
    // need c1024, as would a three-register palette at 1022. Samplers run from 0 to 15. The last
    // two entries offer well-formed words to the wrong shader stage.
    const Case cases[] = {
        {true, {kVertexTransformDepth, 0, 4}, true},
        {true, {kVertexTransformDepth, 1020, none}, true},
        {true, {kVertexTransformDepth, 1021, none}, false},  // the matrix leaves the file
        {true, {kVertexTransformDepth, 0, 1022}, false},     // the palette leaves the file
        {true, {kVertexTransformDepth, 0}, false},
        {false, {kPixelDepthGrey, none}, true},
        {false, {kPixelDepthGrey, 15}, true},
        {false, {kPixelDepthGrey, 16}, false},
        {false, {kPixelDepthGrey}, false},
        {false, {kPixelDepthGrey, 0, 0}, false},
        {false, {kVertexTransformDepth, 0, 4}, false},
        {true, {kPixelDepthGrey, none}, false},
    };
    for (const Case& c : cases) {
        const bool known = c.vertex ? raster::knowsVertexProgram(c.words.data(), c.words.size())
                                    : raster::knowsPixelProgram(c.words.data(), c.words.size());
        // back() needs at least one word, so a case with an empty list can't be added without
        // changing this message.
        EXPECT_EQ(known, c.known) << c.vertex << " " << c.words.size() << " " << c.words.back();
    }
}

// A drawn caster: two quads through the programs into a 64 x 32 A8R8G8B8 target cleared to
// 0x00FFFFFF, the second with its texture's alpha 0 and the alpha test on, so it leaves no mark.
using ShadowProgramDrawTest = testing::KeepingDeviceTest;

TEST_F(ShadowProgramDrawTest, CastersDrawTheirDepthAsGreyAndTheAlphaTestCutsThemOut) {
    device->script().rasterize = true;
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    keep(target);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    // GetSurfaceLevel hands out a reference of its own, so the surface is kept as well as its
    // texture.
    keep(surface);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);

    // Clip space from pixels, row vectors: x / 32 - 1, 1 - y / 16, z as given, w = 1.
    D3DXMATRIX toClip{};
    // Example: x = 3.5 gives 3.5 / 32 - 1 = -0.890625 and y = 3.5 gives 1 - 3.5 / 16 = 0.78125.
    // The offsets sit in the fourth row because vectors multiply from the left.
    toClip.m[0][0] = 1.0f / 32;
    toClip.m[1][1] = -1.0f / 16;
    toClip.m[2][2] = 1;
    toClip.m[3][0] = -1;
    toClip.m[3][1] = 1;
    // With w = 1 the division changes nothing, so a quad's grey is simply the z it was given.
    toClip.m[3][3] = 1;
    const std::vector<std::uint8_t> vsBlob = z64test::codeBlobWithProgram(
        false, 3, 0, {{"mW2P", 2, 3, 3, 0, 4, 4, 4, 1}}, {kVertexTransformDepth, 0, kNoRegister});
    const std::vector<std::uint8_t> plainBlob =
        z64test::codeBlobWithProgram(true, 3, 0, {}, {kPixelDepthGrey, kNoRegister});
    // Sampler 0 here has to match the stage that the clear texture is set on before the second
    // quad.
    const std::vector<std::uint8_t> alphaBlob =
        z64test::codeBlobWithProgram(true, 3, 0, {}, {kPixelDepthGrey, 0});
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9 *plain = nullptr, *alpha = nullptr;
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(vsBlob.data()),
                                         static_cast<UINT>(vsBlob.size()), &vs),
              D3D_OK);
    keep(vs);
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(plainBlob.data()),
                                        static_cast<UINT>(plainBlob.size()), &plain),
              D3D_OK);
    keep(plain);
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(alphaBlob.data()),
                                        static_cast<UINT>(alphaBlob.size()), &alpha),
              D3D_OK);
    keep(alpha);
    ID3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(vsBlob.data()),
                                         static_cast<UINT>(vsBlob.size()), &table),
              D3D_OK);
    keep(table);
    // toClip is stored by rows but the program reads columns, so the upload must leave x's column
    // (1/32, 0, 0, -1) in the first register.
    ASSERT_EQ(table->SetMatrix(device, table->GetConstantByName(0, "mW2P"), &toClip), D3D_OK);

    // A 1 x 1 texture of alpha 0 for the alpha-tested caster.
    IDirect3DTexture9* clear = nullptr;
    // The managed pool allows the lock below; a plain default-pool texture could not be locked.
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &clear, nullptr),
              D3D_OK);
    keep(clear);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(clear->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::memset(locked.pBits, 0, 4);
    clear->UnlockRect(0);

    // The layout is tied to the declaration below: position in the first 16 bytes, texture
    // coordinates at offset 16.
    struct Vertex {
        float x, y, z, w;
        float u, v;
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    keep(declaration);
    // Covers pixels left..right-1 and top..bottom-1. Direct3D 9 puts pixel centres on whole
    // coordinates, hence the half-pixel shift: 4..12 becomes 3.5..11.5, which holds the centres 4
    // to 11. Corners go in strip order.
    auto quad = [&](float left, float top, float right, float bottom, float z) {
        const Vertex corners[4] = {{left - 0.5f, top - 0.5f, z, 1, 0, 0},
                                   {right - 0.5f, top - 0.5f, z, 1, 1, 0},
                                   {left - 0.5f, bottom - 0.5f, z, 1, 0, 1},
                                   {right - 0.5f, bottom - 0.5f, z, 1, 1, 1}};
        IDirect3DVertexBuffer9* vb = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(sizeof corners, 0, 0, D3DPOOL_MANAGED, &vb, nullptr),
                  D3D_OK);
        void* p = nullptr;
        EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, corners, sizeof corners);
        vb->Unlock();
        device->SetStreamSource(0, keep(vb), 0, sizeof(Vertex));
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    };
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vs);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // A pixel passes with alpha of at least 128 of 255; this takes effect only while the alpha
    // test is enabled.
    device->SetRenderState(D3DRS_ALPHAREF, 128);
    // The clear colour has alpha 0 and drawn pixels have alpha 255, so an untouched pixel can't be
    // mistaken for a drawn one.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFFu, 1.0f, 0);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetPixelShader(plain);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    quad(4, 4, 12, 10, 0.5f);
    device->SetPixelShader(alpha);
    device->SetTexture(0, clear);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    // If the alpha test failed to cut it, this quad would leave grey near 64 at x 20..27, and the
    // scan below would report it.
    quad(20, 4, 28, 10, 0.25f);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    // Grey 0.5 -> 127.5, written as 127 or 128; alpha 1.
    for (UINT y = 0; y < 32; ++y)
        for (UINT x = 0; x < 64; ++x) {
            const D3DCOLOR p = testing::pixel32(surface, x, y);
            if (x >= 4 && x < 12 && y >= 4 && y < 10) {
                const unsigned grey = p & 0xFFu;
                EXPECT_TRUE(grey == 127 || grey == 128) << x << "," << y << " " << std::hex << p;
                // Rebuilds the whole pixel from its blue byte, so red and green must equal it and
                // alpha must be 255: 128 gives 0xFF808080.
                EXPECT_EQ(p, 0xFF000000u | grey << 16 | grey << 8 | grey) << x << "," << y;
            } else {
                // Includes the second quad's area. ASSERT ends the test at the first stray pixel
                // instead of reporting up to two thousand.
                ASSERT_EQ(p, 0x00FFFFFFu) << x << "," << y;
            }
        }
}

}  // namespace shadow_programs_test
}  // namespace d3d9
