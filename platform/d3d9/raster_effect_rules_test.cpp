// The rasteriser's rules for what effects draw with: stage operations, table fog, instanced
// meshes, stencil strips and blended sprites, each case compared with a picture worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster_rules_test_support.h"
#include "testing/code_blob_writer.h"

namespace d3d9::testing {
namespace {

using RasterRules = RasterRulesFixture;

// ---- Effect states -----------------------------------------------------------------------------

DWORD rulesFloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

// A managed vertex buffer holding the bytes, kept in 'owned' until the fixture ends.
IDirect3DVertexBuffer9* rulesBuffer(IDirect3DDevice9* device, std::vector<IUnknown*>& owned,
                                    const void* bytes, UINT size) {
    IDirect3DVertexBuffer9* vb = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(size, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    if (!vb) return vb;
    owned.push_back(vb);
    void* data = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    if (data) std::memcpy(data, bytes, size);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    return vb;
}

// Stage 0 with arg1 TFACTOR, arg2 DIFFUSE; LERP weighs them by arg0.
TEST_F(RasterRules, StageOperationsModulateAddAndLerp) {
    const D3DCOLOR diffuse = 0x80402010u;
    setState(D3DRS_TEXTUREFACTOR, 0xFF80C0FFu);
    struct Case {
        DWORD op, colorArg0, alphaArg0;
        D3DCOLOR expected;
    };
    const DWORD alphaOfDiffuse = D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE;
    const Case cases[] = {
        {D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_CURRENT, 0x80201810u},
        {D3DTOP_ADD, D3DTA_CURRENT, D3DTA_CURRENT, 0xFFC0E0FFu},
        // Weight 128/255 everywhere: 64 + w * 64, 32 + w * 160, 16 + w * 239, 128 + w * 127.
        {D3DTOP_LERP, alphaOfDiffuse, D3DTA_DIFFUSE, 0xC0607088u},
        // CURRENT (the diffuse colour at stage 0) weighs each channel by itself.
        {D3DTOP_LERP, D3DTA_CURRENT, D3DTA_CURRENT, 0xC050341Fu},
        // The complemented weight 127/255 in the same sums.
        {D3DTOP_LERP, alphaOfDiffuse | D3DTA_COMPLEMENT, D3DTA_DIFFUSE | D3DTA_COMPLEMENT,
         0xBF607087u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        clear(kRulesBlack);
        stage(c.op, D3DTA_TFACTOR, D3DTA_DIFFUSE);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG0, c.colorArg0), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG0, c.alphaArg0), D3D_OK);
        drawTriangles(rulesPixelQuad(0, 0, 8, 8, diffuse));
        expectAll(c.expected);
    }
}

TEST_F(RasterRules, UnknownStageOperationSkipsTheDrawAndIsNotedOnce) {
    device->enableCallLog();
    const DWORD unknownOp = 9;  // not run by the stand-in
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        clear(kRulesBlack);
        stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
        ASSERT_EQ(
            device->SetTextureStageState(0, colour ? D3DTSS_COLOROP : D3DTSS_ALPHAOP, unknownOp),
            D3D_OK);
        drawTriangles(rulesPixelQuad(0, 0, 8, 8, 0xFF00FF00u));
        expectAll(kRulesBlack);
    }
    int notes = 0;
    for (const std::string& line : device->callLog()) notes += line == "NoDraw(stage op 9)";
    EXPECT_EQ(notes, 1);
    // An unknown operation past the first disabled stage is never run.
    stage(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT);
    ASSERT_EQ(device->SetTextureStageState(2, D3DTSS_COLOROP, unknownOp), D3D_OK);
    drawTriangles(rulesPixelQuad(0, 0, 8, 8, 0xFF00FF00u));
    expectAll(0xFF00FF00u);
}

// A vertex of the fixed-function vertex stage; with identity transforms clip z is the view
// depth and w is 1.
struct RulesFogVertex {
    float x, y, z;
    D3DCOLOR color;
};

TEST_F(RasterRules, TableFogAtItsStartAndEndForEachMode) {
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    owned.push_back(decl);
    ASSERT_EQ(device->SetVertexDeclaration(decl), D3D_OK);
    const D3DCOLOR colour = 0x80FF0000u, fogColour = 0x000000FFu;
    setState(D3DRS_FOGCOLOR, fogColour);
    setState(D3DRS_FOGSTART, rulesFloatBits(0.25f));
    setState(D3DRS_FOGEND, rulesFloatBits(0.75f));
    const float ln20 = 2.9957323f;  // fog factor 0.05 at depth 0.5 below
    struct Case {
        DWORD enable, mode;
        float density, depth;
        D3DCOLOR expected;
    };
    // f = 0.05: red 0.05 * 255, blue 0.95 * 255; f = 0.25: red 63.75, blue 191.25.
    const Case cases[] = {
        {1, D3DFOG_LINEAR, 1.0f, 0.25f, colour},        // at the start: f = 1
        {1, D3DFOG_LINEAR, 1.0f, 0.75f, 0x800000FFu},   // at the end: f = 0
        {1, D3DFOG_LINEAR, 1.0f, 0.625f, 0x804000BFu},  // f = 0.25
        {1, D3DFOG_LINEAR, 1.0f, 0.0f, colour},         // before the start: clamped to 1
        {1, D3DFOG_EXP, ln20 / 0.5f, 0.0f, colour},
        {1, D3DFOG_EXP, ln20 / 0.5f, 0.5f, 0x800D00F2u},
        {1, D3DFOG_EXP2, std::sqrt(ln20) / 0.5f, 0.0f, colour},
        {1, D3DFOG_EXP2, std::sqrt(ln20) / 0.5f, 0.5f, 0x800D00F2u},
        {0, D3DFOG_LINEAR, 1.0f, 0.75f, colour},  // fog off
        {1, D3DFOG_NONE, 1.0f, 0.75f, colour},    // no table mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " depth " << c.depth);
        clear(kRulesBlack);
        setState(D3DRS_FOGENABLE, c.enable);
        setState(D3DRS_FOGTABLEMODE, c.mode);
        setState(D3DRS_FOGDENSITY, rulesFloatBits(c.density));
        const float d = c.depth;
        const RulesFogVertex quad[] = {{-1, 1, d, colour}, {1, 1, d, colour},  {1, -1, d, colour},
                                       {-1, 1, d, colour}, {1, -1, d, colour}, {-1, -1, d, colour}};
        ASSERT_EQ(device->SetStreamSource(0, rulesBuffer(device, owned, quad, sizeof quad), 0,
                                          sizeof(RulesFogVertex)),
                  D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        expectAll(c.expected);
    }
    // Lines and points are fogged per pixel too: a line along row 3 from depth 0.25 to 0.75
    // (f = 1 - x / 7: red 255 f, blue 255 (1 - f)) and a point at depth 0.625 (f = 0.25) at (2, 6).
    setState(D3DRS_FOGENABLE, 1);
    setState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    clear(kRulesBlack);
    const RulesFogVertex lineAndPoint[] = {
        {-1, 0.25f, 0.25f, colour}, {0.75f, 0.25f, 0.75f, colour}, {-0.5f, -0.5f, 0.625f, colour}};
    ASSERT_EQ(
        device->SetStreamSource(0, rulesBuffer(device, owned, lineAndPoint, sizeof lineAndPoint), 0,
                                sizeof(RulesFogVertex)),
        D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 0, 1), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 2, 1), D3D_OK);
    const DWORD reds[kRulesSize] = {255, 219, 182, 146, 109, 73, 36, 0};
    std::vector<RulesKey> legend = {{'.', kRulesBlack}, {'p', 0x804000BFu}};
    for (UINT x = 0; x < kRulesSize; ++x)
        legend.push_back(
            {static_cast<char>('a' + x), 0x80000000u | reds[x] << 16 | (255 - reds[x])});
    expectPicture({"........", "........", "........", "abcdefgh", "........", "........",
                   "..p.....", "........"},
                  legend);
    // Pre-transformed vertices have no view depth and take no fog.
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    setState(D3DRS_FOGENABLE, 1);
    setState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    clear(kRulesBlack);
    drawTriangles(rulesPixelQuad(0, 0, 8, 8, colour, 0.75f));
    expectAll(colour);
}

// The instance record: three placement rows, the colour words and the texture rectangle.
struct RulesInstance {
    float rows[3][4];
    std::uint16_t colour[4];
    std::uint16_t rect[4];
};
static_assert(sizeof(RulesInstance) == 64);

struct RulesMeshVertex {
    float x, y, z, u, v;
};

TEST_F(RasterRules, InstancedMeshDrawsOncePerPlacement) {
    const D3DVERTEXELEMENT9 elements[] = {
        {1, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
        {1, 16, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
        {1, 32, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BINORMAL, 0},
        {1, 48, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_COLOR, 1},
        {1, 56, D3DDECLTYPE_SHORT4, 0, D3DDECLUSAGE_TEXCOORD, 3},
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    owned.push_back(decl);
    ASSERT_EQ(device->SetVertexDeclaration(decl), D3D_OK);
    const std::vector<std::uint8_t> blob =
        z64test::codeBlobWithProgram(false, 3, 0, {}, {kVertexInstancedMesh, 4});
    IDirect3DVertexShader9* vs = nullptr;
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(blob.data()),
                                         static_cast<UINT>(blob.size()), &vs),
              D3D_OK);
    owned.push_back(vs);
    ASSERT_EQ(device->SetVertexShader(vs), D3D_OK);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(device->SetVertexShaderConstantF(4, identity, 4), D3D_OK);

    // A 2 x 1 texture: white, then green; the rectangle picks one texel per instance.
    const std::vector<std::uint8_t> texels = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
    useTexture(makeTexture(2, 1, D3DFMT_A8R8G8B8, texels, 8));

    // The mesh: a quad from clip (0, 0) to (0.5, -0.5), u and v 0..1.
    const RulesMeshVertex mesh[] = {
        {0, 0, 0, 0, 0}, {0.5f, 0, 0, 1, 0}, {0.5f, -0.5f, 0, 1, 1}, {0, -0.5f, 0, 0, 1}};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    // Instance 0 moved by (-1, 1): pixels [0, 2) x [0, 2), the left texel, high bytes >= 0x80.
    // Instance 1 scaled by 2: pixels [4, 8) x [4, 8), the right texel.
    const RulesInstance instances[] = {
        {{{1, 0, 0, -1}, {0, 1, 0, 1}, {0, 0, 1, 0}},
         {0xAB20, 0xCD40, 0xEF60, 0x01FF},
         {0, 0, 2048, 4096}},
        {{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}},
         {0x1280, 0x8010, 0xFFF0, 0x0080},
         {2048, 0, 2048, 4096}},
    };
    ASSERT_EQ(device->SetStreamSource(0, rulesBuffer(device, owned, mesh, sizeof mesh), 0,
                                      sizeof(RulesMeshVertex)),
              D3D_OK);
    ASSERT_EQ(device->SetStreamSource(1, rulesBuffer(device, owned, instances, sizeof instances), 0,
                                      sizeof(RulesInstance)),
              D3D_OK);
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(
        device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
        D3D_OK);
    owned.push_back(ib);
    void* data = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices, sizeof indices);
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    ASSERT_EQ(device->SetIndices(ib), D3D_OK);

    const D3DCOLOR first = 0xFF204060u;   // the low bytes, times white
    const D3DCOLOR second = 0x80001000u;  // 0x808010F0 times green
    struct Case {
        UINT count;
        RulesPicture picture;
    };
    RulesPicture both = rulesRect(4, 4, 8, 8, 'b');
    for (std::size_t y = 0; y < 2; ++y) both[y][0] = both[y][1] = 'a';
    const Case cases[] = {
        {2, both},
        {1, rulesRect(0, 0, 2, 2, 'a')},
        {3, both},  // the third record lies past the buffer: not drawn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        clear(kRulesBlack);
        ASSERT_EQ(device->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | c.count), D3D_OK);
        ASSERT_EQ(device->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u), D3D_OK);
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
        expectPicture(c.picture, {{'.', kRulesBlack}, {'a', first}, {'b', second}});
    }
}

// The effect strip's stencil set-ups, drawn one triangle pair at a time over a stencil marked
// beforehand (column 0 and 6: 0x25, column 1: 3) and a depth in front of the strip in row 0. The
// strip's second pair folds back over columns 3 and 4 of the first; reference 0x35, read mask
// 0x0F (0x25 and 0x35 then compare equal), additive blending (SRCALPHA/ONE) so that a pixel
// drawn twice shows. Single pass: NOTEQUAL with (KEEP, KEEP, REPLACE): marked pixels stay out
// and a pixel is drawn once. Two passes: EQUAL; first depth NEVER with (REPLACE, ZERO, ZERO),
// which turns the stencil of each pixel to 0 where it was marked and to the reference elsewhere,
// then the usual depth test with (ZERO, ZERO, ZERO): the unmarked pixels are drawn (again on the
// fold) and the pair leaves stencil 0.
TEST_F(RasterRules, EffectStripStencilPassesMarkAndClear) {
    struct Pass {
        DWORD depthFunc, fail, depthFail, pass;
    };
    struct Case {
        const char* name;
        DWORD func;
        std::vector<Pass> passes;
        RulesPicture colour, stencil;
    };
    constexpr DWORD kKeep = D3DSTENCILOP_KEEP, kZero = D3DSTENCILOP_ZERO;
    constexpr DWORD kReplace = D3DSTENCILOP_REPLACE;
    const RulesPicture singleColour = {"........", ".oooo...", ".oooo...", ".oooo...",
                                       ".oooo...", ".oooo...", ".oooo...", ".oooo..."};
    const RulesPicture singleStencil = {"m30000m0", "mrrrr0m0", "mrrrr0m0", "mrrrr0m0",
                                        "mrrrr0m0", "mrrrr0m0", "mrrrr0m0", "mrrrr0m0"};
    const RulesPicture twoColour = {"........", ".ooww...", ".ooww...", ".ooww...",
                                    ".ooww...", ".ooww...", ".ooww...", ".ooww..."};
    const Case cases[] = {
        {"single pass",
         D3DCMP_NOTEQUAL,
         {{D3DCMP_LESSEQUAL, kKeep, kKeep, kReplace}},
         singleColour,
         singleStencil},
        {"two passes",
         D3DCMP_EQUAL,
         {{D3DCMP_NEVER, kReplace, kZero, kZero}, {D3DCMP_LESSEQUAL, kZero, kZero, kZero}},
         twoColour,
         RulesPicture(kRulesSize, "000000m0")},
    };
    const D3DCOLOR back = 0xFF101010u;
    // x of the strip's vertex columns: pixels [0, 5), then back over [3, 5).
    const float columns[] = {-0.5f, 4.5f, 2.5f};
    std::vector<RulesVertex> strip;
    for (const float x : columns) {
        strip.push_back({x, -0.5f, 1.0f / 256.0f, 1.0f, 0x80404040u, 0, 0});
        strip.push_back({x, 7.5f, 1.0f / 256.0f, 1.0f, 0x80404040u, 0, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(D3DRS_ALPHABLENDENABLE, 0);
        setState(D3DRS_STENCILENABLE, 0);
        setState(D3DRS_ZENABLE, D3DZB_FALSE);
        clear(back);
        // The marks and the near depth, with colour writes off.
        setState(D3DRS_COLORWRITEENABLE, 0);
        setState(D3DRS_STENCILENABLE, 1);
        setState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        setState(D3DRS_STENCILPASS, kReplace);
        const std::pair<int, DWORD> marks[] = {{0, 0x25}, {1, 0x03}, {6, 0x25}};
        for (const auto& [x, value] : marks) {
            setState(D3DRS_STENCILREF, value);
            drawTriangles(rulesPixelQuad(x, 0, x + 1, 8, 0xFFFFFFFFu));
        }
        setState(D3DRS_STENCILENABLE, 0);
        setState(D3DRS_ZENABLE, D3DZB_TRUE);
        setState(D3DRS_ZWRITEENABLE, 1);
        setState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        drawTriangles(rulesPixelQuad(0, 0, 8, 1, 0xFFFFFFFFu, 0.0f));

        setState(D3DRS_COLORWRITEENABLE, 0xF);
        setState(D3DRS_ZWRITEENABLE, 0);
        setState(D3DRS_ALPHABLENDENABLE, 1);
        setState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        setState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        setState(D3DRS_STENCILENABLE, 1);
        setState(D3DRS_STENCILFUNC, c.func);
        setState(D3DRS_STENCILREF, 0x35);
        setState(D3DRS_STENCILMASK, 0x0F);
        bindVertices(strip);
        for (UINT pair = 0; pair < 2; ++pair) {
            for (const Pass& p : c.passes) {
                setState(D3DRS_ZFUNC, p.depthFunc);
                setState(D3DRS_STENCILFAIL, p.fail);
                setState(D3DRS_STENCILZFAIL, p.depthFail);
                setState(D3DRS_STENCILPASS, p.pass);
                ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2 * pair, 2), D3D_OK);
            }
        }
        // 0x10 + 64 * 128 / 255 = 48.1 once, 80.3 twice; alpha saturates.
        expectPicture(c.colour, {{'.', back}, {'o', 0xFF303030u}, {'w', 0xFF505050u}});
        const std::pair<char, std::uint32_t> values[] = {
            {'0', 0x00}, {'3', 0x03}, {'m', 0x25}, {'r', 0x35}};
        for (UINT y = 0; y < kRulesSize; ++y) {
            for (UINT x = 0; x < kRulesSize; ++x) {
                std::uint32_t want = 0xFFFFu;
                for (const auto& [key, value] : values)
                    if (key == c.stencil[y][x]) want = value;
                EXPECT_EQ(stencil(x, y), want) << x << "," << y;
            }
        }
    }
}

// ---- Blending --------------------------------------------------------------------------------

// Two overlapping sprites, A (0x80C04000) over pixels [1, 5) x [1, 5) and B (0x400040FF) over
// [3, 7) x [3, 7), on 0xFF202020, with the states the device layer gives the blend words 0x554400
// (alpha: SRCALPHA/INVSRCALPHA, ADD) and 0x114400 (additive: SRCALPHA/ONE, ADD), alpha blended
// separately with the same factors. Alpha blending depends on the order, adding does not.
TEST_F(RasterRules, AlphaAgainstAdditiveSpritesWhereTheyOverlap) {
    struct Case {
        const char* name;
        DWORD destBlend;
        bool bFirst;
        D3DCOLOR onlyA, onlyB, both;
    };
    const Case cases[] = {
        // A: r 192a + 32(1-a) = 112.3, g 48.1, b 15.9, alpha 128a + 255(1-a) = 191.3 (a = 128/255);
        // B: r 24.0, g 40.0, b 88.0, alpha 207.1 (a = 64/255); B on A's bytes: r 83.9, g 52.0,
        // b 76.0, alpha 159.1.
        {"alpha, A then B", D3DBLEND_INVSRCALPHA, false, 0xBF703010u, 0xCF182858u, 0x9F54344Cu},
        // A on B's bytes: r 96.4 + 24(1-a) = 108.3, g 52.0, b 43.8, alpha 167.3.
        {"alpha, B then A", D3DBLEND_INVSRCALPHA, true, 0xBF703010u, 0xCF182858u, 0xA76C342Cu},
        // A adds (96.4, 32.1, 0), B adds (0, 16.1, 64.0); alpha saturates.
        {"additive, A then B", D3DBLEND_ONE, false, 0xFF804020u, 0xFF203060u, 0xFF805060u},
        {"additive, B then A", D3DBLEND_ONE, true, 0xFF804020u, 0xFF203060u, 0xFF805060u},
    };
    const D3DCOLOR back = 0xFF202020u;
    const std::vector<RulesVertex> a = rulesPixelQuad(1, 1, 5, 5, 0x80C04000u);
    const std::vector<RulesVertex> b = rulesPixelQuad(3, 3, 7, 7, 0x400040FFu);
    const RulesPicture picture = {"........", ".aaaa...", ".aaaa...", ".aaoobb.",
                                  ".aaoobb.", "...bbbb.", "...bbbb.", "........"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setState(D3DRS_ALPHABLENDENABLE, 0);
        clear(back);
        setState(D3DRS_ALPHABLENDENABLE, 1);
        setState(D3DRS_SEPARATEALPHABLENDENABLE, 1);
        for (const D3DRENDERSTATETYPE op : {D3DRS_BLENDOP, D3DRS_BLENDOPALPHA})
            setState(op, D3DBLENDOP_ADD);
        for (const D3DRENDERSTATETYPE src : {D3DRS_SRCBLEND, D3DRS_SRCBLENDALPHA})
            setState(src, D3DBLEND_SRCALPHA);
        for (const D3DRENDERSTATETYPE dst : {D3DRS_DESTBLEND, D3DRS_DESTBLENDALPHA})
            setState(dst, c.destBlend);
        drawTriangles(c.bFirst ? b : a);
        drawTriangles(c.bFirst ? a : b);
        expectPicture(picture, {{'.', back}, {'a', c.onlyA}, {'b', c.onlyB}, {'o', c.both}});
    }
}

}  // namespace
}  // namespace d3d9::testing
