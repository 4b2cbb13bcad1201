// The rasteriser's sampling rules drawn through the device: addressing, filters, mip levels, the
// 2D batches' stage operations and block-compressed textures, each compared with bytes worked out
// by hand from the rules in raster.h, programs.h and texels.h.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/raster_rules_test_support.h"

namespace d3d9::testing {
namespace {

// ---- Sampling --------------------------------------------------------------------------------

// A 4 x 4 A8R8G8B8 texture whose texel (x, y) is A 0xFF, R 64x, G 64y, B 0x80, and a border colour
// 0xFFF0F000. A quad over the whole target runs u from -0.6875 to 1.3125 and v from -0.5625 to
// 1.4375, so at pixel (i, j): u * 4 = i - 2.25 and v * 4 = j - 1.75.
// - Point: texel floor(u * 4) = i - 3 (i = 0..7: -3..4) and floor(v * 4) = j - 2 (-2..5).
// - Linear: u * 4 - 0.5 = i - 2.75: texels i - 3 and i - 2 weighted 3/4 and 1/4;
//   v * 4 - 0.5 = j - 2.25: texels j - 3 and j - 2 weighted 1/4 and 3/4.
// Addressing of texel t: wrap t mod 4; clamp to 0..3; mirror -1 -> 0, -2 -> 1, -3 -> 2,
// 4 -> 3, 5 -> 2; border: outside 0..3 the border colour.
class RasterRulesSampling : public RasterRulesFixture {
protected:
    void SetUp() override {
        RasterRulesFixture::SetUp();
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                bytes.push_back(0x80);                               // B
                bytes.push_back(static_cast<std::uint8_t>(64 * y));  // G
                bytes.push_back(static_cast<std::uint8_t>(64 * x));  // R
                bytes.push_back(0xFF);                               // A
            }
        }
        texture = makeTexture(4, 4, D3DFMT_A8R8G8B8, bytes, 16);
        ASSERT_NE(texture, nullptr);
        useTexture(texture);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, kBorder), D3D_OK);
    }
    void drawSampled(DWORD filter, DWORD addressU, DWORD addressV) {
        setSampler(filter, addressU, addressV);
        clear(kRulesBlack);
        drawTriangles(rulesQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFFu, 0.0f, -0.6875f, -0.5625f,
                                1.3125f, 1.4375f));
    }
    static constexpr D3DCOLOR kBorder = 0xFFF0F000u;
    IDirect3DTexture9* texture = nullptr;
};

// Wrap, clamp and mirror: red depends on the column only, green on the row only (blue 0x80).
TEST_F(RasterRulesSampling, PointAndLinearSamplingWithEachAddressMode) {
    struct Case {
        const char* name;
        DWORD filter, addressU, addressV;
        std::uint8_t red[8];    // by column i
        std::uint8_t green[8];  // by row j
    };
    const Case cases[] = {
        // Point, u texels 1 2 3 0 1 2 3 0, v texels 2 3 0 1 2 3 0 1.
        // clang-format off
        {"point wrap", D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP,
         {64, 128, 192, 0, 64, 128, 192, 0}, {128, 192, 0, 64, 128, 192, 0, 64}},
        // u 0 0 0 0 1 2 3 3, v 0 0 0 1 2 3 3 3.
        {"point clamp", D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP,
         {0, 0, 0, 0, 64, 128, 192, 192}, {0, 0, 0, 64, 128, 192, 192, 192}},
        // u 2 1 0 0 1 2 3 3, v 1 0 0 1 2 3 3 2.
        {"point mirror", D3DTEXF_POINT, D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR,
         {128, 64, 0, 0, 64, 128, 192, 192}, {64, 0, 0, 64, 128, 192, 192, 128}},
        // Each axis its own mode.
        {"point wrap u, clamp v", D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP,
         {64, 128, 192, 0, 64, 128, 192, 0}, {0, 0, 0, 64, 128, 192, 192, 192}},
        // Linear u pairs (1,2) (2,3) (3,0) (0,1) (1,2) (2,3) (3,0) (0,1): red = 48 c0 + 16 c1;
        // v pairs the same: green = 16 r0 + 48 r1.
        {"linear wrap", D3DTEXF_LINEAR, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP,
         {80, 144, 144, 16, 80, 144, 144, 16}, {112, 176, 48, 48, 112, 176, 48, 48}},
        // Pairs (0,0) (0,0) (0,0) (0,1) (1,2) (2,3) (3,3) (3,3).
        {"linear clamp", D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP,
         {0, 0, 0, 16, 80, 144, 192, 192}, {0, 0, 0, 48, 112, 176, 192, 192}},
        // Pairs (2,1) (1,0) (0,0) (0,1) (1,2) (2,3) (3,3) (3,2).
        {"linear mirror", D3DTEXF_LINEAR, D3DTADDRESS_MIRROR, D3DTADDRESS_MIRROR,
         {112, 48, 0, 16, 80, 144, 192, 176}, {80, 16, 0, 48, 112, 176, 192, 144}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawSampled(c.filter, c.addressU, c.addressV);
        for (UINT j = 0; j < kRulesSize; ++j) {
            for (UINT i = 0; i < kRulesSize; ++i) {
                const D3DCOLOR want = 0xFF000080u | static_cast<D3DCOLOR>(c.red[i]) << 16 |
                                      static_cast<D3DCOLOR>(c.green[j]) << 8;
                EXPECT_EQ(pixel(i, j), want) << i << "," << j;
            }
        }
    }
}

// Border addressing: texels outside 0..3 take the border colour (A 0xFF, R 0xF0, G 0xF0, B 0).
TEST_F(RasterRulesSampling, BorderAddressingUsesTheBorderColour) {
    // Point: inside for i = 3..6 (texel i - 3) and j = 2..5 (texel j - 2).
    drawSampled(D3DTEXF_POINT, D3DTADDRESS_BORDER, D3DTADDRESS_BORDER);
    for (UINT j = 0; j < kRulesSize; ++j) {
        for (UINT i = 0; i < kRulesSize; ++i) {
            const bool inside = i >= 3 && i <= 6 && j >= 2 && j <= 5;
            const D3DCOLOR want =
                inside ? 0xFF000080u | (64u * (i - 3)) << 16 | (64u * (j - 2)) << 8 : kBorder;
            EXPECT_EQ(pixel(i, j), want) << "point " << i << "," << j;
        }
    }

    // Linear: u pairs (B,B) (B,B) (B,0) (0,1) (1,2) (2,3) (3,B) (B,B) weighted (3, 1) / 4 and
    // v pairs the same weighted (1, 3) / 4; every channel is a multiple of 16, so each sum
    // of weight x value over 16 is a whole byte. Worked rows: red of the texel part by column,
    // 48 c0 + 16 c1 with B = 240: 240 240 180 16 80 144 204 240; green likewise by row,
    // 16 r0 + 48 r1: 240 240 60 48 112 176 228 240. Inside weights (out of 4) by column
    // 0 0 1 4 4 4 3 0 and by row 0 0 3 4 4 4 1 0.
    drawSampled(D3DTEXF_LINEAR, D3DTADDRESS_BORDER, D3DTADDRESS_BORDER);
    // clang-format off
    // Texel pairs by column (and, the same, by row); -1 is the border.
    const int taps[8][2] = {{-1, -1}, {-1, -1}, {-1, 0}, {0, 1}, {1, 2}, {2, 3}, {3, -1}, {-1, -1}};
    // clang-format on
    const int weightCol[2] = {3, 1}, weightRow[2] = {1, 3};
    for (UINT j = 0; j < kRulesSize; ++j) {
        for (UINT i = 0; i < kRulesSize; ++i) {
            int r = 0, g = 0, b = 0;
            for (int a = 0; a < 2; ++a) {
                for (int k = 0; k < 2; ++k) {
                    const int cx = taps[i][a], cy = taps[j][k];
                    const int w = weightCol[a] * weightRow[k];
                    const bool in = cx >= 0 && cy >= 0;
                    r += w * (in ? 64 * cx : 0xF0);
                    g += w * (in ? 64 * cy : 0xF0);
                    b += w * (in ? 0x80 : 0x00);
                }
            }
            const D3DCOLOR want = 0xFF000000u | static_cast<D3DCOLOR>(r / 16) << 16 |
                                  static_cast<D3DCOLOR>(g / 16) << 8 |
                                  static_cast<D3DCOLOR>(b / 16);
            EXPECT_EQ(pixel(i, j), want) << "linear " << i << "," << j;
        }
    }
    // Spot checks of the sums above: (2, 2) takes (column, row) taps (B,B) (B,0) (0,B) (0,0)
    // with weights 3*1, 3*3, 1*1, 1*3: only (0,0) is inside, so red = green =
    // (13 * 240 + 3 * 0) / 16 = 195 and blue = 3 * 128 / 16 = 24.
    EXPECT_EQ(pixel(2, 2), 0xFFC3C318u);
    // (4, 4): inside; red 80, green 112, blue 128.
    EXPECT_EQ(pixel(4, 4), 0xFF507080u);
}

// The stage-0 operations the 2D batches use (colour and alpha operation pairs, arguments
// TEXTURE and DIFFUSE) on texel T = 0xC040C0FF and diffuse D = 0x80FF8040:
// T * D = (a 192*128, r 64*255, g 192*128, b 255*64) / 255 = (96.38, 64, 96.38, 64);
// twice that = (192.75, 128, 192.75, 128). A disabled alpha operation passes D's alpha on.
TEST_F(RasterRulesSampling, StageOperationsOfThe2DBatches) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 16; ++i) {
        bytes.push_back(0xFF);  // B
        bytes.push_back(0xC0);  // G
        bytes.push_back(0x40);  // R
        bytes.push_back(0xC0);  // A
    }
    IDirect3DTexture9* plain = makeTexture(4, 4, D3DFMT_A8R8G8B8, bytes, 16);
    ASSERT_NE(plain, nullptr);
    struct Case {
        DWORD colorOp, alphaOp;
        D3DCOLOR expected;
    };
    const Case cases[] = {
        {D3DTOP_DISABLE, D3DTOP_DISABLE, 0x80FF8040u},
        {D3DTOP_MODULATE, D3DTOP_DISABLE, 0x80406040u},
        {D3DTOP_MODULATE2X, D3DTOP_DISABLE, 0x8080C180u},
        {D3DTOP_MODULATE, D3DTOP_MODULATE, 0x60406040u},
        {D3DTOP_MODULATE2X, D3DTOP_MODULATE2X, 0xC180C180u},
    };
    useTexture(plain);
    setSampler(D3DTEXF_POINT, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colorOp) + "/" + std::to_string(c.alphaOp));
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp), D3D_OK);
        clear(kRulesBlack);
        drawTriangles(rulesPixelQuad(0, 0, 8, 8, 0x80FF8040u));
        expectAll(c.expected);
    }
}

// A 4 x 4 texture with levels 4 x 4 (red), 2 x 2 (green) and 1 x 1 (blue). A quad of s x s
// pixels with u, v over 0..1 reads 4 / s texels per pixel at level 0: lod log2(4 / s), so
// s = 8 magnifies, 4 gives lod 0, 2 lod 1 and 1 lod 2. D3DSAMP_MAXMIPLEVEL names the largest
// (most detailed) level allowed.
TEST_F(RasterRulesSampling, MipLevelIsTheNearestToTheTexelRate) {
    const D3DCOLOR levelColour[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    IDirect3DTexture9* mipped = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &mipped, nullptr),
              D3D_OK);
    owned.push_back(mipped);
    for (UINT level = 0; level < 3; ++level) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(mipped->LockRect(level, &locked, nullptr, 0), D3D_OK);
        const UINT size = 4u >> level;
        for (UINT y = 0; y < size; ++y) {
            for (UINT x = 0; x < size; ++x) {
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) +
                                y * static_cast<UINT>(locked.Pitch) + x * 4,
                            &levelColour[level], 4);
            }
        }
        ASSERT_EQ(mipped->UnlockRect(level), D3D_OK);
    }
    useTexture(mipped);
    setSampler(D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    struct Case {
        int size;
        DWORD mipFilter, maxMipLevel;
        int level;
    };
    const Case cases[] = {
        {8, D3DTEXF_POINT, 0, 0}, {4, D3DTEXF_POINT, 0, 0}, {2, D3DTEXF_POINT, 0, 1},
        {1, D3DTEXF_POINT, 0, 2}, {1, D3DTEXF_NONE, 0, 0},  {4, D3DTEXF_POINT, 1, 1},
        {1, D3DTEXF_POINT, 1, 2}, {8, D3DTEXF_POINT, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " mip filter " +
                     std::to_string(c.mipFilter) + " max level " + std::to_string(c.maxMipLevel));
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mipFilter), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.maxMipLevel), D3D_OK);
        clear(kRulesBlack);
        const float edge = static_cast<float>(c.size) - 0.5f;
        drawTriangles(rulesQuad(-0.5f, -0.5f, edge, edge, 0xFFFFFFFFu));
        expectPicture(rulesRect(0, 0, c.size, c.size, 'L'),
                      {{'.', kRulesBlack}, {'L', levelColour[c.level]}});
    }
}

// ---- Block-compressed textures --------------------------------------------------------------

// 8 x 4 textures of two blocks each, drawn one texel per pixel (u = (i + 0.5) / 8,
// v = (j + 0.5) / 4) with point sampling, over rows 0..3.
class RasterRulesBlocks : public RasterRulesFixture {
protected:
    void drawBlocks(D3DFORMAT format, const std::vector<std::uint8_t>& blocks) {
        IDirect3DTexture9* t = makeTexture(8, 4, format, blocks, static_cast<UINT>(blocks.size()));
        ASSERT_NE(t, nullptr);
        useTexture(t);
        setSampler(D3DTEXF_POINT, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
        clear(0x12345678u);
        drawTriangles(rulesQuad(-0.5f, -0.5f, 7.5f, 3.5f, 0xFFFFFFFFu));
    }
    void expectTexels(const D3DCOLOR (&want)[4][8]) {
        for (UINT j = 0; j < 4; ++j) {
            for (UINT i = 0; i < 8; ++i) EXPECT_EQ(pixel(i, j), want[j][i]) << i << "," << j;
        }
        EXPECT_EQ(pixel(0, 4), 0x12345678u);
    }
};

// Colours of both blocks' end points: 0xFC00 = R 31 G 32 B 0 -> (255, 130, 0) (32 -> 128 | 2);
// 0x021F = R 0 G 16 B 31 -> (0, 65, 255) (16 -> 64 | 1). Index bytes E4 1B 50 FA give the
// rows 0 1 2 3 / 3 2 1 0 / 0 0 1 1 / 2 2 3 3.
constexpr D3DCOLOR kRulesOrange = 0xFFFF8200u;  // (255, 130, 0)
constexpr D3DCOLOR kRulesAzure = 0xFF0041FFu;   // (0, 65, 255)
// Two thirds orange: ((2*255 + 0 + 1)/3, (2*130 + 65 + 1)/3, (0 + 255 + 1)/3) = (170, 108, 85).
constexpr D3DCOLOR kRulesTwoThirdsOrange = 0xFFAA6C55u;
// Two thirds azure: ((255 + 0 + 1)/3, (130 + 2*65 + 1)/3, (0 + 2*255 + 1)/3) = (85, 87, 170).
constexpr D3DCOLOR kRulesTwoThirdsAzure = 0xFF5557AAu;
constexpr int kRulesIndexRows[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 0, 1, 1}, {2, 2, 3, 3}};

TEST_F(RasterRulesBlocks, Dxt1FourAndThreeColourBlocks) {
    // clang-format off
    drawBlocks(D3DFMT_DXT1, {
                                // c0 0xFC00 > c1 0x021F: four colours.
                                0x00, 0xFC, 0x1F, 0x02, 0xE4, 0x1B, 0x50, 0xFA,
                                // c0 0x021F <= c1 0xFC00: three colours and transparent black.
                                0x1F, 0x02, 0x00, 0xFC, 0xE4, 0x1B, 0x50, 0xFA,
                            });
    // clang-format on
    // Three-colour mode: c2 = ((0+255+1)/2, (65+130+1)/2, (255+0+1)/2) = (128, 98, 128).
    const D3DCOLOR four[4] = {kRulesOrange, kRulesAzure, kRulesTwoThirdsOrange,
                              kRulesTwoThirdsAzure};
    const D3DCOLOR three[4] = {kRulesAzure, kRulesOrange, 0xFF806280u, 0x00000000u};
    D3DCOLOR want[4][8];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            want[j][i] = four[kRulesIndexRows[j][i]];
            want[j][i + 4] = three[kRulesIndexRows[j][i]];
        }
    }
    expectTexels(want);
}

// DXT3: explicit 4-bit alpha (value * 17), colours always in four-colour mode.
TEST_F(RasterRulesBlocks, Dxt3ExplicitAlpha) {
    // clang-format off
    drawBlocks(D3DFMT_DXT3, {
                                // Alpha nibbles 0 5 A F / 1 2 3 4 / 8 9 C E / F 0 7 6.
                                0x50, 0xFA, 0x21, 0x43, 0x98, 0xEC, 0x0F, 0x67,
                                // c0 0x021F <= c1 0xFC00, still four colours.
                                0x1F, 0x02, 0x00, 0xFC, 0xE4, 0x1B, 0x50, 0xFA,
                                // Alpha nibbles F A 5 0 / E D C B / 7 6 3 1 / 0 F 8 9.
                                0xAF, 0x05, 0xDE, 0xBC, 0x67, 0x13, 0xF0, 0x98,
                                0x00, 0xFC, 0x1F, 0x02, 0xE4, 0x1B, 0x50, 0xFA,
                            });
    // clang-format on
    // Block A: c0 azure, c1 orange; c2 = (2*c0 + c1 + 1)/3 = (85, 87, 170), c3 = (170, 108, 85).
    const D3DCOLOR colourA[4] = {kRulesAzure, kRulesOrange, kRulesTwoThirdsAzure,
                                 kRulesTwoThirdsOrange};
    const D3DCOLOR colourB[4] = {kRulesOrange, kRulesAzure, kRulesTwoThirdsOrange,
                                 kRulesTwoThirdsAzure};
    // clang-format off
    const std::uint32_t alphaA[4][4] = {{0, 85, 170, 255},
                                        {17, 34, 51, 68},
                                        {136, 153, 204, 238},
                                        {255, 0, 119, 102}};
    const std::uint32_t alphaB[4][4] = {{255, 170, 85, 0},
                                        {238, 221, 204, 187},
                                        {119, 102, 51, 17},
                                        {0, 255, 136, 153}};
    // clang-format on
    D3DCOLOR want[4][8];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            want[j][i] = (colourA[kRulesIndexRows[j][i]] & 0xFFFFFFu) | alphaA[j][i] << 24;
            want[j][i + 4] = (colourB[kRulesIndexRows[j][i]] & 0xFFFFFFu) | alphaB[j][i] << 24;
        }
    }
    expectTexels(want);
}

// DXT5: interpolated alpha with 3-bit indices, rows 0 1 2 3 / 4 5 6 7 / 7 6 5 4 / 3 2 1 0:
// texels 0..7 pack to 0xFAC688 (bytes 88 C6 FA), texels 8..15 (7 6 5 4 3 2 1 0) to 0x053977.
TEST_F(RasterRulesBlocks, Dxt5InterpolatedAlpha) {
    // clang-format off
    drawBlocks(D3DFMT_DXT5, {
                                // a0 200 > a1 20: eight alphas.
                                200, 20, 0x88, 0xC6, 0xFA, 0x77, 0x39, 0x05,
                                0x1F, 0x02, 0x00, 0xFC, 0xE4, 0x1B, 0x50, 0xFA,
                                // a0 40 <= a1 240: six alphas, then 0 and 255.
                                40, 240, 0x88, 0xC6, 0xFA, 0x77, 0x39, 0x05,
                                0x00, 0xFC, 0x1F, 0x02, 0xE4, 0x1B, 0x50, 0xFA,
                            });
    // clang-format on
    // a0 > a1, k = 2..7: ((8-k)*200 + (k-1)*20 + 3) / 7 = 1223/7, 1043/7, 863/7, 683/7, 503/7,
    // 323/7 = 174, 149, 123, 97, 71, 46.
    const std::uint32_t paletteA[8] = {200, 20, 174, 149, 123, 97, 71, 46};
    // a0 <= a1, k = 2..5: ((6-k)*40 + (k-1)*240 + 2) / 5 = 402/5, 602/5, 802/5, 1002/5
    // = 80, 120, 160, 200; then 0 and 255.
    const std::uint32_t paletteB[8] = {40, 240, 80, 120, 160, 200, 0, 255};
    const int alphaIndex[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {7, 6, 5, 4}, {3, 2, 1, 0}};
    const D3DCOLOR colourA[4] = {kRulesAzure, kRulesOrange, kRulesTwoThirdsAzure,
                                 kRulesTwoThirdsOrange};
    const D3DCOLOR colourB[4] = {kRulesOrange, kRulesAzure, kRulesTwoThirdsOrange,
                                 kRulesTwoThirdsAzure};
    D3DCOLOR want[4][8];
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            want[j][i] = (colourA[kRulesIndexRows[j][i]] & 0xFFFFFFu) | paletteA[alphaIndex[j][i]]
                                                                            << 24;
            want[j][i + 4] =
                (colourB[kRulesIndexRows[j][i]] & 0xFFFFFFu) | paletteB[alphaIndex[j][i]] << 24;
        }
    }
    expectTexels(want);
}

}  // namespace
}  // namespace d3d9::testing
