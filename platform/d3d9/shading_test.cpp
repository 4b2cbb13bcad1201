// Tests of the vertex and pixel stages: sampling (filters, addressing, mip levels, sRGB), the
// fixed-function stages and the program set, each against values worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"

namespace d3d9::raster {
namespace {

constexpr float kShadeTestTolerance = 1e-4f;

// A texture whose levels live in the fixture. Levels of A8R8G8B8 are given texel by texel.
struct ShadeTestTexture {
    std::vector<std::vector<std::uint8_t>> bytes;
    Texture texture;

    explicit ShadeTestTexture(D3DFORMAT format) { texture.format = format; }
    void addLevel(std::vector<std::uint8_t> levelBytes, UINT pitch, UINT width, UINT height) {
        bytes.push_back(std::move(levelBytes));
        TextureLevel& level = texture.levels[texture.levelCount++];
        level.pitch = pitch;
        level.width = width;
        level.height = height;
        // Earlier levels' vectors keep their buffers when the outer vector grows.
        for (UINT i = 0; i < texture.levelCount; ++i) texture.levels[i].bits = bytes[i].data();
    }
    // An A8R8G8B8 level from ARGB words in rows.
    void addArgbLevel(UINT width, UINT height, const std::vector<D3DCOLOR>& texels) {
        std::vector<std::uint8_t> level(std::size_t{width} * height * 4);
        for (std::size_t i = 0; i < texels.size(); ++i) {
            level[i * 4 + 0] = static_cast<std::uint8_t>(texels[i]);
            level[i * 4 + 1] = static_cast<std::uint8_t>(texels[i] >> 8);
            level[i * 4 + 2] = static_cast<std::uint8_t>(texels[i] >> 16);
            level[i * 4 + 3] = static_cast<std::uint8_t>(texels[i] >> 24);
        }
        addLevel(std::move(level), width * 4, width, height);
    }
};

D3DCOLOR shadeTestArgb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// The 4 x 4 grid: texel (i, j) has red 20 * i, green 20 * j, blue 0, alpha 255 (bytes).
ShadeTestTexture shadeTestGrid() {
    ShadeTestTexture grid(D3DFMT_A8R8G8B8);
    std::vector<D3DCOLOR> texels;
    for (unsigned j = 0; j < 4; ++j)
        for (unsigned i = 0; i < 4; ++i) texels.push_back(shadeTestArgb(255, 20 * i, 20 * j, 0));
    grid.addArgbLevel(4, 4, texels);
    return grid;
}

void expectShadeColor(const float actual[4], const float expected[4], const std::string& what) {
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(actual[k], expected[k], kShadeTestTolerance) << what << " channel " << k;
}

// Expectations in bytes (0..255, fractions allowed) against a sample in 0..1.
void expectShadeBytes(const float actual[4], const float expectedBytes[4],
                      const std::string& what) {
    float expected[4];
    for (int k = 0; k < 4; ++k) expected[k] = expectedBytes[k] / 255.0f;
    expectShadeColor(actual, expected, what);
}

struct ShadeAddressCase {
    const char* name;
    DWORD filter;
    DWORD addressU, addressV;
    float u, v;
    float expected[4];  // r, g, b, a in bytes
};

// Border colour: alpha 128, red 255, green 0, blue 0.
constexpr D3DCOLOR kShadeTestBorder = 0x80FF0000u;

TEST(ShadingSample, FiltersAndAddressModesOnAFourByFourTexture) {
    const DWORD W = D3DTADDRESS_WRAP, M = D3DTADDRESS_MIRROR, C = D3DTADDRESS_CLAMP,
                B = D3DTADDRESS_BORDER, P = D3DTEXF_POINT, L = D3DTEXF_LINEAR;
    const ShadeAddressCase cases[] = {
        // Point: texel floor(u * 4), then the address mode on the index.
        {"point inside", P, W, W, 0.1f, 0.9f, {0, 60, 0, 255}},           // (0.4, 3.6) -> (0, 3)
        {"point wrap past 1", P, W, W, 1.3f, 0.6f, {20, 40, 0, 255}},     // 5.2 -> 5 mod 4 = 1
        {"point wrap below 0", P, W, W, -0.1f, 0.6f, {60, 40, 0, 255}},   // -0.4 -> -1 -> 3
        {"point mirror past 1", P, M, W, 1.3f, 0.6f, {40, 40, 0, 255}},   // 5 -> 8 - 1 - 5 = 2
        {"point mirror below 0", P, M, W, -0.1f, 0.6f, {0, 40, 0, 255}},  // -1 -> 7 -> 0
        {"point mirror second period", P, M, W, 2.1f, 0.6f, {0, 40, 0, 255}},  // 8 -> 0
        {"point clamp past 1", P, C, W, 1.3f, 0.6f, {60, 40, 0, 255}},
        {"point clamp below 0", P, C, W, -0.1f, 0.6f, {0, 40, 0, 255}},
        {"point border inside", P, B, B, 0.6f, 0.3f, {40, 20, 0, 255}},  // (2.4, 1.2)
        {"point border past 1", P, B, W, 1.3f, 0.6f, {255, 0, 0, 128}},
        {"point border below 0", P, W, B, 0.6f, -0.1f, {255, 0, 0, 128}},
        {"point per axis", P, C, W, 1.3f, 1.3f, {60, 20, 0, 255}},  // u clamps to 3, v wraps to 1
        // Linear: x = u * 4 - 0.5, texels floor(x) and floor(x) + 1, weight x - floor(x).
        {"linear centre of four", L, W, W, 0.5f, 0.5f, {30, 30, 0, 255}},   // (1.5, 1.5)
        {"linear on a centre", L, W, W, 0.625f, 0.625f, {40, 40, 0, 255}},  // (2, 2) exactly
        // (0.75, 1.25): red 0.25 * 0 + 0.75 * 20, green 0.75 * 20 + 0.25 * 40.
        {"linear uneven weights", L, W, W, 0.3125f, 0.4375f, {15, 25, 0, 255}},
        // x = -0.5: texels -1 and 0 at half weight each.
        {"linear wrap edge", L, W, W, 0.0f, 0.5f, {30, 30, 0, 255}},   // -1 -> 3 (60), 0 (0)
        {"linear mirror edge", L, M, W, 0.0f, 0.5f, {0, 30, 0, 255}},  // -1 -> 0
        {"linear clamp low", L, C, W, 0.0f, 0.5f, {0, 30, 0, 255}},    // -1 -> 0
        {"linear clamp high", L, C, W, 1.0f, 0.5f, {60, 30, 0, 255}},  // 3.5: 3 and 4 -> 3
        {"linear wrap high", L, W, W, 1.0f, 0.5f, {30, 30, 0, 255}},   // 3 (60), 4 -> 0 (0)
        // x = -0.5, y = 1.5: border column -1 and texels (0, 1), (0, 2), all weights 1/4.
        // Red: (255 + 0 + 255 + 0) / 4; green: (0 + 20 + 0 + 40) / 4; alpha: (128 + 255) / 2.
        {"linear border edge", L, B, W, 0.0f, 0.5f, {127.5f, 15, 0, 191.5f}},
    };
    const ShadeTestTexture grid = shadeTestGrid();
    for (const ShadeAddressCase& c : cases) {
        Sampler sampler;
        sampler.magFilter = sampler.minFilter = c.filter;
        sampler.addressU = c.addressU;
        sampler.addressV = c.addressV;
        sampler.border = kShadeTestBorder;
        float out[4];
        sampleTexture(&grid.texture, sampler, c.u, c.v, 0.0f, out);
        expectShadeBytes(out, c.expected, c.name);
    }
}

// Coordinates far outside the texture, infinite or NaN still address real texels (or the border)
// and give colours in 0..1.
TEST(ShadingSample, ExtremeCoordinatesStayInsideTheTexture) {
    const ShadeTestTexture grid = shadeTestGrid();
    const float inf = std::numeric_limits<float>::infinity();
    const float coords[] = {1e30f, -1e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                            3e9f,  -3e9f};
    const DWORD modes[] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP,
                           D3DTADDRESS_BORDER};
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
        for (DWORD mode : modes) {
            for (float u : coords) {
                Sampler sampler;
                sampler.magFilter = sampler.minFilter = filter;
                sampler.addressU = sampler.addressV = mode;
                sampler.border = kShadeTestBorder;
                float out[4];
                sampleTexture(&grid.texture, sampler, u, 0.3f, 0.0f, out);
                for (float c : out)
                    EXPECT_TRUE(c >= 0.0f && c <= 1.0f)
                        << "filter " << filter << " mode " << mode << " u " << u << ": " << c;
            }
        }
    }
}

TEST(ShadingSample, MagnifyingUsesMagFilterAndMinifyingMinFilter) {
    const ShadeTestTexture grid = shadeTestGrid();
    Sampler sampler;
    sampler.magFilter = D3DTEXF_LINEAR;
    sampler.minFilter = D3DTEXF_POINT;
    float out[4];
    // (0.5, 0.5) -> (2, 2): linear between centres 1 and 2 gives 30, point texel (2, 2) 40.
    const float linear[4] = {30, 30, 0, 255}, point[4] = {40, 40, 0, 255};
    sampleTexture(&grid.texture, sampler, 0.5f, 0.5f, 0.0f, out);
    expectShadeBytes(out, linear, "lod 0 magnifies");
    sampleTexture(&grid.texture, sampler, 0.5f, 0.5f, 0.3f, out);
    expectShadeBytes(out, point, "lod 0.3 minifies");
    sampler.magFilter = D3DTEXF_POINT;
    sampler.minFilter = D3DTEXF_ANISOTROPIC;
    sampleTexture(&grid.texture, sampler, 0.5f, 0.5f, 0.3f, out);
    expectShadeBytes(out, linear, "anisotropic acts as linear");
}

TEST(ShadingSample, MipLevelChoice) {
    // Levels 8 x 8, 4 x 4, 2 x 2, 1 x 1, level k all red 10 + 50 * k.
    ShadeTestTexture mips(D3DFMT_A8R8G8B8);
    for (unsigned k = 0, size = 8; k < 4; ++k, size /= 2)
        mips.addArgbLevel(
            size, size,
            std::vector<D3DCOLOR>(std::size_t{size} * size, shadeTestArgb(255, 10 + 50 * k, 0, 0)));
    struct MipCase {
        DWORD mipFilter, maxMipLevel;
        float lod;
        unsigned level;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const MipCase cases[] = {
        {D3DTEXF_NONE, 0, 2.0f, 0},    // no mipmapping: level 0
        {D3DTEXF_NONE, 2, 0.0f, 2},    // maxMipLevel still applies
        {D3DTEXF_POINT, 0, -1.0f, 0},  // magnified
        {D3DTEXF_POINT, 0, 1.4f, 1},   // nearest
        {D3DTEXF_POINT, 0, 1.5f, 2},   // halves round up
        {D3DTEXF_POINT, 0, 9.0f, 3},   // past the last level
        {D3DTEXF_POINT, 2, 0.7f, 2},   // never more detail than maxMipLevel
        {D3DTEXF_POINT, 7, 0.0f, 3},   // maxMipLevel past the last level
        {D3DTEXF_LINEAR, 0, 2.2f, 2},  // linear mipmapping picks the nearest level too
        {D3DTEXF_POINT, 1, nan, 1},    // no lod: the most detailed level allowed
    };
    for (const MipCase& c : cases) {
        Sampler sampler;
        sampler.mipFilter = c.mipFilter;
        sampler.maxMipLevel = c.maxMipLevel;
        float out[4];
        sampleTexture(&mips.texture, sampler, 0.3f, 0.6f, c.lod, out);
        EXPECT_NEAR(out[0] * 255.0f, 10.0f + 50.0f * static_cast<float>(c.level), 1e-3f)
            << "mipFilter " << c.mipFilter << " max " << c.maxMipLevel << " lod " << c.lod;
    }
}

TEST(ShadingSample, SrgbDecodesColourPerTexelAndKeepsAlpha) {
    ShadeTestTexture texture(D3DFMT_A8R8G8B8);
    // (0, 0): red 188, green 10, blue 255, alpha 128; (1, 0): black.
    texture.addArgbLevel(2, 1, {shadeTestArgb(128, 188, 10, 255), shadeTestArgb(255, 0, 0, 0)});
    Sampler sampler;
    sampler.srgb = 1;
    float out[4];
    sampleTexture(&texture.texture, sampler, 0.25f, 0.5f, 0.0f, out);
    // 188 / 255 = 0.737255: ((0.737255 + 0.055) / 1.055)^2.4 = 0.750953^2.4 = 0.502886.
    // 10 / 255 = 0.039216 is below 0.04045: 0.039216 / 12.92 = 0.0030353.
    const float decoded[4] = {0.502886f, 0.0030353f, 1.0f, 128.0f / 255.0f};
    expectShadeColor(out, decoded, "srgb point");
    // Halfway between the two texels: the decoded values average (decoding after filtering
    // would give 0.5^2.4-ish values instead).
    sampler.magFilter = D3DTEXF_LINEAR;
    sampler.addressU = D3DTADDRESS_CLAMP;
    sampleTexture(&texture.texture, sampler, 0.5f, 0.5f, 0.0f, out);
    const float halfway[4] = {0.251443f, 0.00151765f, 0.5f, (128.0f + 255.0f) / 510.0f};
    expectShadeColor(out, halfway, "srgb linear");
}

TEST(ShadingSample, SmallDxtLevelAddressesOnlyItsOwnTexels) {
    // One DXT1 block for a 2 x 2 level: c0 = pure red (0xF800) > c1 = pure blue (0x001F),
    // four-colour mode. Row 0 indices: texel 0 -> 0 (red), 1 -> 1 (blue), 2 -> 2, 3 -> 3.
    ShadeTestTexture dxt(D3DFMT_DXT1);
    dxt.addLevel({0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4}, 8, 2, 2);
    Sampler sampler;
    float out[4];
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    sampleTexture(&dxt.texture, sampler, 0.75f, 0.25f, 0.0f, out);  // texel 1
    expectShadeColor(out, blue, "texel 1");
    sampleTexture(&dxt.texture, sampler, 1.25f, 0.25f, 0.0f, out);  // 2.5 wraps to texel 0
    expectShadeColor(out, red, "wrap within 2 texels");
    sampler.addressU = D3DTADDRESS_CLAMP;
    sampleTexture(&dxt.texture, sampler, 1.9f, 0.25f, 0.0f, out);  // clamps to texel 1
    expectShadeColor(out, blue, "clamp within 2 texels");
}

TEST(ShadingSample, AbsentTexturesSampleOpaqueBlack) {
    const ShadeTestTexture grid = shadeTestGrid();
    Texture unknownFormat = grid.texture;
    unknownFormat.format = D3DFMT_A16B16G16R16F;
    Texture noLevels = grid.texture;
    noLevels.levelCount = 0;
    Texture noBits = grid.texture;
    noBits.levels[0].bits = nullptr;
    const Texture* textures[] = {nullptr, &unknownFormat, &noLevels, &noBits};
    const float black[4] = {0, 0, 0, 1};
    for (const Texture* texture : textures) {
        float out[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        sampleTexture(texture, Sampler{}, 0.4f, 0.4f, 0.0f, out);
        expectShadeColor(out, black, "absent");
    }
}

// ---------------------------------------------------------------------------------------------
// Fixed-function vertex stage

D3DMATRIX shadeTestIdentity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

TEST(ShadingVertex, FixedFunctionMultipliesRowVectorByWorldViewProjection) {
    Shading shading;
    shading.world = shadeTestIdentity();  // translation (1, 2, 3) in the last row
    shading.world.m[3][0] = 1.0f;
    shading.world.m[3][1] = 2.0f;
    shading.world.m[3][2] = 3.0f;
    shading.view = shadeTestIdentity();  // scale 2
    for (int i = 0; i < 3; ++i) shading.view.m[i][i] = 2.0f;
    shading.projection = shadeTestIdentity();  // w = z, z = z - 1
    shading.projection.m[2][3] = 1.0f;
    shading.projection.m[3][2] = -1.0f;
    shading.projection.m[3][3] = 0.0f;
    VertexInput in{{1.0f, 1.0f, 1.0f, 1.0f}, {}};
    for (int k = 0; k < kVaryings; ++k) in.varyings[k] = 0.05f * static_cast<float>(k);
    VertexOutput out{};
    shadeVertex(shading, in, out);
    // World: (2, 3, 4, 1); view: (4, 6, 8, 1); projection: (4, 6, 8 - 1, 8).
    EXPECT_FLOAT_EQ(out.position[0], 4.0f);
    EXPECT_FLOAT_EQ(out.position[1], 6.0f);
    EXPECT_FLOAT_EQ(out.position[2], 7.0f);
    EXPECT_FLOAT_EQ(out.position[3], 8.0f);
    for (int k = 0; k < kVaryings; ++k) EXPECT_EQ(out.varyings[k], in.varyings[k]) << k;
}

// ---------------------------------------------------------------------------------------------
// Fixed-function pixel stage

// A draw's pixel inputs: diffuse (0.5, 0.25, 1, 0.5), specular (0.1, 0.2, 0.3, 0.4), texture 0 a
// 1 x 1 texel of bytes (r 204, g 102, b 51, a 128) = (0.8, 0.4, 0.2, 0.50196), texture factor
// (a 64, r 255, g 128, b 0).
struct ShadeStageFixture {
    ShadeTestTexture texel{D3DFMT_A8R8G8B8};
    Shading shading;
    PixelInput in{};
    ShadeStageFixture() {
        texel.addArgbLevel(1, 1, {shadeTestArgb(128, 204, 102, 51)});
        shading.textures[0] = &texel.texture;
        shading.textureFactor = shadeTestArgb(64, 255, 128, 0);
        for (UINT i = 1; i < kStages; ++i) shading.stages[i].colorOp = D3DTOP_DISABLE;
        const float diffuse[4] = {0.5f, 0.25f, 1.0f, 0.5f}, specular[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        for (int k = 0; k < 4; ++k) {
            in.varyings[kColor0 + k] = diffuse[k];
            in.varyings[kColor1 + k] = specular[k];
        }
        in.varyings[kTex0] = in.varyings[kTex0 + 1] = 0.5f;
    }
};

struct ShadeStageCase {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2;
    DWORD alphaOp, alphaArg1, alphaArg2;
    float expected[4];
};

TEST(ShadingPixel, FixedFunctionStageOperations) {
    const DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, S = D3DTA_SPECULAR, F = D3DTA_TFACTOR,
                CUR = D3DTA_CURRENT;
    const float ta = 128.0f / 255.0f;  // texture alpha
    const ShadeStageCase cases[] = {
        {"disabled: diffuse",
         D3DTOP_DISABLE,
         T,
         D,
         D3DTOP_SELECTARG1,
         T,
         D,
         {0.5f, 0.25f, 1, 0.5f}},
        {"modulate, alpha disabled",
         D3DTOP_MODULATE,
         T,
         D,
         D3DTOP_DISABLE,
         T,
         D,
         {0.4f, 0.1f, 0.2f, 0.5f}},
        {"select texture, current alpha",
         D3DTOP_SELECTARG1,
         T,
         D,
         D3DTOP_SELECTARG2,
         T,
         CUR,
         {0.8f, 0.4f, 0.2f, 0.5f}},
        {"select factor",
         D3DTOP_SELECTARG2,
         T,
         F,
         D3DTOP_SELECTARG1,
         F,
         D,
         {1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f}},
        {"modulate 2x",
         D3DTOP_MODULATE2X,
         T,
         D,
         D3DTOP_MODULATE2X,
         T,
         D,
         {0.8f, 0.2f, 0.4f, ta}},  // alpha 2 * ta * 0.5
        {"modulate 4x clamps",
         D3DTOP_MODULATE4X,
         T,
         D,
         D3DTOP_MODULATE4X,
         T,
         D,
         {1.0f, 0.4f, 0.8f, 1.0f}},  // red 1.6, alpha 4 * ta * 0.5 = 1.004
        {"add", D3DTOP_ADD, T, S, D3DTOP_ADD, T, S, {0.9f, 0.6f, 0.5f, ta + 0.4f}},
        {"add signed",
         D3DTOP_ADDSIGNED,
         T,
         D,
         D3DTOP_ADDSIGNED,
         T,
         D,
         {0.8f, 0.15f, 0.7f, ta}},  // a + b - 0.5
        {"subtract clamps",
         D3DTOP_SUBTRACT,
         T,
         D,
         D3DTOP_SUBTRACT,
         D,
         S,
         {0.3f, 0.15f, 0.0f, 0.1f}},  // blue 0.2 - 1 -> 0
        // Diffuse alpha 0.5: half of each.
        {"blend diffuse alpha",
         D3DTOP_BLENDDIFFUSEALPHA,
         T,
         S,
         D3DTOP_BLENDDIFFUSEALPHA,
         T,
         S,
         {0.45f, 0.3f, 0.25f, (ta + 0.4f) / 2.0f}},
        // Texture alpha 128/255: red (0.8 * 128 + 0.1 * 127) / 255 = 115.1 / 255, green
        // (0.4 * 128 + 0.2 * 127) / 255 = 76.6 / 255, blue (0.2 * 128 + 0.3 * 127) / 255.
        {"blend texture alpha",
         D3DTOP_BLENDTEXTUREALPHA,
         T,
         S,
         D3DTOP_SELECTARG1,
         S,
         T,
         {115.1f / 255.0f, 76.6f / 255.0f, 63.7f / 255.0f, 0.4f}},
        {"complement",
         D3DTOP_SELECTARG1,
         D | D3DTA_COMPLEMENT,
         T,
         D3DTOP_SELECTARG1,
         F | D3DTA_COMPLEMENT,
         T,
         {0.5f, 0.75f, 0.0f, 191.0f / 255.0f}},
        {"alpha replicate",
         D3DTOP_SELECTARG2,
         D,
         T | D3DTA_ALPHAREPLICATE,
         D3DTOP_SELECTARG1,
         S,
         T,
         {ta, ta, ta, 0.4f}},
        {"replicate and complement",
         D3DTOP_SELECTARG1,
         S | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT,
         T,
         D3DTOP_SELECTARG1,
         S,
         T,
         {0.6f, 0.6f, 0.6f, 0.4f}},
        {"unlisted colour op acts as disable",
         9,
         T,
         S,
         D3DTOP_SELECTARG1,
         S,
         T,
         {0.5f, 0.25f, 1.0f, 0.5f}},
        {"unlisted alpha op passes alpha",
         D3DTOP_SELECTARG1,
         S,
         T,
         99,
         T,
         T,
         {0.1f, 0.2f, 0.3f, 0.5f}},
    };
    for (const ShadeStageCase& c : cases) {
        ShadeStageFixture f;
        Stage& stage = f.shading.stages[0];
        stage = {c.colorOp, c.colorArg1, c.colorArg2, c.alphaOp, c.alphaArg1, c.alphaArg2, 0};
        float color[4] = {};
        ASSERT_TRUE(shadePixel(f.shading, f.in, color)) << c.name;
        expectShadeColor(color, c.expected, c.name);
    }
}

TEST(ShadingPixel, FixedFunctionStagesChainUntilTheFirstDisabled) {
    ShadeStageFixture f;
    // Texture 1: 2 x 1 texels, (0, 0) white, (1, 0) half grey (128) with alpha 64; read through
    // coordinate set 1 at u = 0.75 (texel 1). Set 0 at u = 0.25 would read texel 0.
    ShadeTestTexture second(D3DFMT_A8R8G8B8);
    second.addArgbLevel(2, 1,
                        {shadeTestArgb(255, 255, 255, 255), shadeTestArgb(64, 128, 128, 128)});
    f.shading.textures[1] = &second.texture;
    f.in.varyings[kTex0] = 0.25f;
    f.in.varyings[kTex1] = 0.75f;
    f.in.varyings[kTex1 + 1] = 0.5f;
    f.shading.stages[0] = {D3DTOP_MODULATE,
                           D3DTA_TEXTURE,
                           D3DTA_DIFFUSE,
                           D3DTOP_SELECTARG1,
                           D3DTA_TEXTURE,
                           D3DTA_DIFFUSE,
                           0};
    f.shading.stages[1] = {
        D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TEXTURE, 1};
    // Stage 2 disabled; stage 3 would replace everything if it ran.
    f.shading.stages[3] = {D3DTOP_SELECTARG1,
                           D3DTA_TFACTOR,
                           D3DTA_TFACTOR,
                           D3DTOP_SELECTARG1,
                           D3DTA_TFACTOR,
                           D3DTA_TFACTOR,
                           0};
    float color[4];
    ASSERT_TRUE(shadePixel(f.shading, f.in, color));
    // Stage 0: (0.4, 0.1, 0.2, ta); stage 1 adds 128/255 to each colour channel and
    // multiplies alpha by 64/255.
    const float g = 128.0f / 255.0f;
    const float expected[4] = {0.4f + g, 0.1f + g, 0.2f + g, (128.0f / 255.0f) * (64.0f / 255.0f)};
    expectShadeColor(color, expected, "two stages");
}

// ---------------------------------------------------------------------------------------------
// Programs

struct ShadeProgramFixture {
    std::vector<float> vertexF = std::vector<float>(4096, 0.0f);
    std::vector<float> pixelF = std::vector<float>(4096, 0.0f);
    std::vector<int> ints = std::vector<int>(128, 0);
    std::vector<BOOL> vertexB = std::vector<BOOL>(32, 0);
    std::vector<BOOL> pixelB = std::vector<BOOL>(32, 0);
    std::vector<DWORD> vertexWords, pixelWords;
    Shading shading;
    ShadeProgramFixture() {
        shading.vertexF = vertexF.data();
        shading.pixelF = pixelF.data();
        shading.vertexI = shading.pixelI = ints.data();
        shading.vertexB = vertexB.data();
        shading.pixelB = pixelB.data();
    }
    void setVertexProgram(std::vector<DWORD> words) {
        vertexWords = std::move(words);
        shading.vertexProgram = vertexWords.data();
        shading.vertexProgramWords = vertexWords.size();
    }
    void setPixelProgram(std::vector<DWORD> words) {
        pixelWords = std::move(words);
        shading.pixelProgram = pixelWords.data();
        shading.pixelProgramWords = pixelWords.size();
    }
    void setVertexConstant(std::size_t r, float x, float y, float z, float w) {
        const float c[4] = {x, y, z, w};
        for (std::size_t k = 0; k < 4; ++k) vertexF[r * 4 + k] = c[k];
    }
    // The matrix at c8..c11 (columns): x = px + 10 pw, y = 2 py, z = pz, w = pz; the palette
    // entry at c4..c6 (rows of a 3 x 4 matrix): x + 5, y, z - 1.
    void setTransformConstants() {
        setVertexConstant(8, 1, 0, 0, 10);
        setVertexConstant(9, 0, 2, 0, 0);
        setVertexConstant(10, 0, 0, 1, 0);
        setVertexConstant(11, 0, 0, 1, 0);
        setVertexConstant(4, 1, 0, 0, 5);
        setVertexConstant(5, 0, 1, 0, 0);
        setVertexConstant(6, 0, 0, 1, -1);
    }
};

TEST(ShadingPrograms, VertexTransformReadsMatrixColumnsAndOptionalPalette) {
    ShadeProgramFixture f;
    f.setTransformConstants();
    VertexInput in{{1.0f, 2.0f, 3.0f, 1.0f}, {}};
    in.varyings[kColor0] = 0.25f;
    in.varyings[kTex1 + 1] = 0.75f;
    struct TransformCase {
        DWORD palette;
        float expected[4];
    };
    const TransformCase cases[] = {
        {kNoRegister, {11.0f, 4.0f, 3.0f, 3.0f}},  // p = (1, 2, 3, 1)
        {4, {16.0f, 4.0f, 2.0f, 2.0f}},            // p = (6, 2, 2, 1)
    };
    for (const TransformCase& c : cases) {
        f.setVertexProgram({kVertexTransform, 8, c.palette});
        VertexOutput out{};
        shadeVertex(f.shading, in, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(out.position[k], c.expected[k]) << "palette " << c.palette << " " << k;
        EXPECT_EQ(out.varyings[kColor0], 0.25f);
        EXPECT_EQ(out.varyings[kTex1 + 1], 0.75f);
    }
}

// The scrolled transform: the position as kVertexTransform, set 0's u and v moved by the
// register's x and y; w, q, set 1 and the colours untouched.
TEST(ShadingPrograms, TransformScrollMovesSetZeroByTheRegister) {
    ShadeProgramFixture f;
    f.setTransformConstants();
    f.setVertexConstant(20, 0.25f, -0.5f, 7.0f, 9.0f);  // z and w belong to stage 1
    VertexInput in{{1.0f, 2.0f, 3.0f, 1.0f}, {}};
    in.varyings[kColor0] = 0.25f;
    in.varyings[kTex0] = 0.5f;
    in.varyings[kTex0 + 1] = 0.75f;
    in.varyings[kTex0 + 2] = 0.3f;
    in.varyings[kTex0 + 3] = 0.6f;
    in.varyings[kTex1] = 0.125f;
    struct ScrollCase {
        DWORD palette;
        float position[4];
    };
    const ScrollCase cases[] = {
        {kNoRegister, {11.0f, 4.0f, 3.0f, 3.0f}},
        {4, {16.0f, 4.0f, 2.0f, 2.0f}},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.palette);
        f.setVertexProgram({kVertexTransformScroll, 8, c.palette, 20});
        VertexOutput out{};
        shadeVertex(f.shading, in, out);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(out.position[k], c.position[k]) << k;
        EXPECT_EQ(out.varyings[kTex0], 0.75f);
        EXPECT_EQ(out.varyings[kTex0 + 1], 0.25f);
        EXPECT_EQ(out.varyings[kTex0 + 2], 0.3f);
        EXPECT_EQ(out.varyings[kTex0 + 3], 0.6f);
        EXPECT_EQ(out.varyings[kTex1], 0.125f);
        EXPECT_EQ(out.varyings[kColor0], 0.25f);
    }
}

// The screen quad: (x, y) in target units moved by c3 and mapped to clip space (y up), z and w
// kept; texture coordinates of set 0 scaled and offset by c6, set 1 and colours untouched.
TEST(ShadingPrograms, ScreenQuadMovesThePositionAndMapsTextureCoordinates) {
    ShadeProgramFixture f;
    f.setVertexConstant(3, 0.25f, -0.125f, 9.0f, 9.0f);
    f.setVertexConstant(6, 0.5f, 2.0f, 0.25f, -1.0f);
    VertexInput in{{0.5f, 0.25f, 0.75f, 2.0f}, {}};
    in.varyings[kColor0 + 2] = 0.5f;
    in.varyings[kTex0] = 0.5f;
    in.varyings[kTex0 + 1] = 0.75f;
    in.varyings[kTex0 + 2] = 0.3f;
    in.varyings[kTex1] = 0.6f;
    struct QuadCase {
        DWORD rect;
        float u, v;
    };
    const QuadCase cases[] = {{6, 0.5f, 0.5f}, {kNoRegister, 0.5f, 0.75f}};
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.rect);
        f.setVertexProgram({kVertexScreenQuad, 3, c.rect});
        VertexOutput out{};
        shadeVertex(f.shading, in, out);
        // x: 2 * (0.5 + 0.25) - 1; y: 1 - 2 * (0.25 - 0.125).
        const float position[4] = {0.5f, 0.75f, 0.75f, 2.0f};
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(out.position[k], position[k]) << k;
        EXPECT_FLOAT_EQ(out.varyings[kTex0], c.u);
        EXPECT_FLOAT_EQ(out.varyings[kTex0 + 1], c.v);
        EXPECT_EQ(out.varyings[kTex0 + 2], 0.3f);
        EXPECT_EQ(out.varyings[kTex1], 0.6f);
        EXPECT_EQ(out.varyings[kColor0 + 2], 0.5f);
    }
}

TEST(ShadingPrograms, UnknownProgramsDrawNothing) {
    ShadeProgramFixture f;
    f.shading.world = f.shading.view = f.shading.projection = shadeTestIdentity();
    f.setVertexProgram({0x12345678u, 0, kNoRegister});
    VertexInput in{{1.0f, 2.0f, 3.0f, 1.0f}, {}};
    VertexOutput out{};
    for (float& p : out.position) p = 7.0f;
    shadeVertex(f.shading, in, out);
    for (float p : out.position) EXPECT_EQ(p, 0.0f);
    f.setVertexProgram({kVertexTransform, 1021, kNoRegister});  // matrix past the file
    shadeVertex(f.shading, in, out);
    for (float p : out.position) EXPECT_EQ(p, 0.0f);

    PixelInput pin{};
    float color[4];
    f.setPixelProgram({0x5A5000FFu});
    EXPECT_FALSE(shadePixel(f.shading, pin, color));
    f.setPixelProgram({kPixelTextureColor, 16});
    EXPECT_FALSE(shadePixel(f.shading, pin, color));
}

// Pixel programs on one pixel: colour 0 (0.5, 0.25, 1, 0.8), sampler 2's texture a 1 x 1 texel
// (r 204, g 102, b 51, a 128) = (0.8, 0.4, 0.2, ta), material c5 = (0.5, 1, 0.25, 0.5).
struct ShadePixelProgramCase {
    const char* name;
    std::vector<DWORD> words;
    bool mask, ignore;  // b3, b7
    float expected[4];
};

TEST(ShadingPrograms, PixelPrograms) {
    const float ta = 128.0f / 255.0f;
    const DWORD none = kNoRegister;
    const ShadePixelProgramCase cases[] = {
        {"colour", {kPixelColor}, false, false, {0.5f, 0.25f, 1.0f, 0.8f}},
        {"texture times colour",
         {kPixelTextureColor, 2},
         false,
         false,
         {0.4f, 0.1f, 0.2f, ta * 0.8f}},
        {"texture alpha times colour",
         {kPixelTextureAlphaColor, 2},
         false,
         false,
         {0.5f, 0.25f, 1.0f, ta * 0.8f}},
        // 2D: tx * vc * material.
        {"2d textured",
         {kPixel2D, 5, 3, 7, 2},
         false,
         false,
         {0.8f * 0.5f * 0.5f, 0.4f * 0.25f, 0.2f * 1.0f * 0.25f, ta * 0.8f * 0.5f}},
        {"2d mask keeps texture alpha",
         {kPixel2D, 5, 3, 7, 2},
         true,
         false,
         {0.5f * 0.5f, 0.25f, 0.25f, ta * 0.8f * 0.5f}},
        {"2d ignore vertex colour",
         {kPixel2D, 5, 3, 7, 2},
         false,
         true,
         {0.8f * 0.5f, 0.4f, 0.2f * 0.25f, ta * 0.5f}},
        {"2d mask and ignore", {kPixel2D, 5, 3, 7, 2}, true, true, {0.5f, 1.0f, 0.25f, ta * 0.5f}},
        {"copy", {kPixelCopy, 2}, false, false, {0.8f, 0.4f, 0.2f, ta}},
        // Texture times colour, the alpha then times c5.x (c5.y would give the plain product).
        {"texture times colour, alpha by a rate",
         {kPixelTextureAlphaRate, 2, 5},
         false,
         false,
         {0.4f, 0.1f, 0.2f, ta * 0.8f * 0.5f}},
        {"2d untextured", {kPixel2D, 5, 3, 7, none}, false, false, {0.25f, 0.25f, 0.25f, 0.4f}},
        {"2d untextured ignoring colour",
         {kPixel2D, 5, 3, 7, none},
         false,
         true,
         {0.5f, 1.0f, 0.25f, 0.5f}},
    };
    ShadeTestTexture texel(D3DFMT_A8R8G8B8);
    texel.addArgbLevel(1, 1, {shadeTestArgb(128, 204, 102, 51)});
    const ShadeTestTexture grid = shadeTestGrid();
    for (const ShadePixelProgramCase& c : cases) {
        ShadeProgramFixture f;
        f.shading.textures[2] = &texel.texture;
        // Texture 0 would give other values if a program read the wrong sampler.
        f.shading.textures[0] = &grid.texture;
        const float material[4] = {0.5f, 1.0f, 0.25f, 0.5f};
        for (std::size_t k = 0; k < 4; ++k) f.pixelF[5 * 4 + k] = material[k];
        f.pixelB[3] = c.mask ? 1 : 0;
        f.pixelB[7] = c.ignore ? 1 : 0;
        f.pixelB[0] = f.pixelB[1] = 1;  // wrong flags, if a program read them
        f.setPixelProgram(c.words);
        PixelInput in{};
        const float colour0[4] = {0.5f, 0.25f, 1.0f, 0.8f};
        for (int k = 0; k < 4; ++k) in.varyings[kColor0 + k] = colour0[k];
        in.varyings[kTex0] = in.varyings[kTex0 + 1] = 0.4f;
        float color[4] = {};
        ASSERT_TRUE(shadePixel(f.shading, in, color)) << c.name;
        expectShadeColor(color, c.expected, c.name);
    }
}

TEST(ShadingPrograms, PassThroughKeepsThePositionAndTheVaryings) {
    ShadeProgramFixture f;
    f.setVertexConstant(0, 9.0f, 9.0f, 9.0f, 9.0f);  // read by no pass-through
    f.setVertexProgram({kVertexPassThrough});
    VertexInput in{{-0.5f, 0.75f, 0.25f, 2.0f}, {}};
    for (int k = 0; k < kVaryings; ++k) in.varyings[k] = 0.0625f * static_cast<float>(k);
    VertexOutput out{};
    shadeVertex(f.shading, in, out);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out.position[k], in.position[k]) << k;
    for (int k = 0; k < kVaryings; ++k) EXPECT_EQ(out.varyings[k], in.varyings[k]) << k;
}

// The blend by a rate: start c4, end c9, rate c2.x (c2.yzw would give other values if read).
TEST(ShadingPrograms, BlendRateRunsFromTheStartToTheEndColour) {
    struct BlendCase {
        float start[4], end[4], rate;
        float expected[4];
    };
    const BlendCase cases[] = {
        {{1, 0, 0.2f, 0.4f}, {0, 1, 0.6f, 0.8f}, 0.0f, {1, 0, 0.2f, 0.4f}},
        {{1, 0, 0.2f, 0.4f}, {0, 1, 0.6f, 0.8f}, 0.5f, {0.5f, 0.5f, 0.4f, 0.6f}},
        {{1, 0, 0.2f, 0.4f}, {0, 1, 0.6f, 0.8f}, 1.0f, {0, 1, 0.6f, 0.8f}},
        {{0, 0, 0, 0}, {0, 0, 0, 1}, 0.25f, {0, 0, 0, 0.25f}},  // a black-out a quarter in
        // Past the ends, and colours outside 0..1: clamped.
        {{1, 0, 0.2f, 0.4f}, {0, 1, 0.6f, 0.8f}, 2.0f, {0, 1, 1, 1}},
        {{1, 0, 0.2f, 0.4f}, {0, 1, 0.6f, 0.8f}, -1.0f, {1, 0, 0, 0}},
        {{2, -1, 0.5f, 0.5f}, {2, -1, 0.5f, 0.5f}, 0.5f, {1, 0, 0.5f, 0.5f}},
    };
    for (const BlendCase& c : cases) {
        ShadeProgramFixture f;
        for (std::size_t k = 0; k < 4; ++k) {
            f.pixelF[4 * 4 + k] = c.start[k];
            f.pixelF[9 * 4 + k] = c.end[k];
        }
        f.pixelF[2 * 4] = c.rate;
        f.pixelF[2 * 4 + 1] = f.pixelF[2 * 4 + 2] = f.pixelF[2 * 4 + 3] = 0.75f;
        f.setPixelProgram({kPixelBlendRate, 4, 9, 2});
        PixelInput in{};
        for (int k = 0; k < 4; ++k) in.varyings[kColor0 + k] = 0.3f;  // ignored
        float color[4] = {};
        ASSERT_TRUE(shadePixel(f.shading, in, color));
        expectShadeColor(color, c.expected, "rate " + std::to_string(c.rate));
    }
}

// A quad over a 4 x 3 target from the clip-space corners, drawn with the pass-through and the
// blend by a rate: every pixel takes the blended colour, whatever the vertex colour.
TEST(ShadingPrograms, BlendRateQuadFillsTheTarget) {
    struct ShadeQuadVertex {
        float position[4];
        D3DCOLOR colour;
    };
    static_assert(sizeof(ShadeQuadVertex) == 20);
    const ShadeQuadVertex quad[4] = {{{-1, -1, 0, 1}, 0xFF00FF00u},
                                     {{-1, 1, 0, 1}, 0xFF00FF00u},
                                     {{1, -1, 0, 1}, 0xFF00FF00u},
                                     {{1, 1, 0, 1}, 0xFF00FF00u}};
    const D3DVERTEXELEMENT9 elements[2] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                           {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0}};
    std::vector<DWORD> states(D3DRS_COUNT, 0);
    defaultRenderStates(states.data());
    states[D3DRS_CULLMODE] = D3DCULL_NONE;
    struct QuadCase {
        float rate;
        std::uint8_t argb[4];
    };
    // Start (1, 0, 0.2, 0.4), end (0, 1, 0.6, 0.8); bytes as (uint8)(c * 255 + 0.5).
    const QuadCase cases[] = {
        {0.0f, {102, 255, 0, 51}}, {0.5f, {153, 128, 128, 102}}, {1.0f, {204, 0, 255, 153}}};
    for (const bool spans : {true, false}) {
        setSpanPath(spans);
        for (const QuadCase& c : cases) {
            ShadeProgramFixture f;
            const float start[4] = {1, 0, 0.2f, 0.4f}, end[4] = {0, 1, 0.6f, 0.8f};
            for (std::size_t k = 0; k < 4; ++k) {
                f.pixelF[1 * 4 + k] = start[k];
                f.pixelF[2 * 4 + k] = end[k];
            }
            f.pixelF[0] = c.rate;
            f.setVertexProgram({kVertexPassThrough});
            f.setPixelProgram({kPixelBlendRate, 1, 2, 0});
            std::vector<std::uint8_t> target(4 * 3 * 4, 0x11);
            DrawState state;
            state.renderStates = states.data();
            state.viewport = D3DVIEWPORT9{0, 0, 4, 3, 0.0f, 1.0f};
            state.colour[0] = Image{target.data(), 16, 4, 3, D3DFMT_A8R8G8B8};
            state.elements = elements;
            state.elementCount = 2;
            state.streams[0] = Stream{reinterpret_cast<const std::uint8_t*>(quad), sizeof(quad), 0,
                                      sizeof(ShadeQuadVertex)};
            state.shading = f.shading;
            DrawCall call;
            call.type = D3DPT_TRIANGLESTRIP;
            call.primitiveCount = 2;
            draw(state, call);
            for (std::size_t p = 0; p < 12; ++p) {
                // Bytes B, G, R, A of the pixel against A, R, G, B.
                EXPECT_EQ(target[p * 4 + 3], c.argb[0]) << c.rate << " pixel " << p;
                EXPECT_EQ(target[p * 4 + 2], c.argb[1]) << c.rate << " pixel " << p;
                EXPECT_EQ(target[p * 4 + 1], c.argb[2]) << c.rate << " pixel " << p;
                EXPECT_EQ(target[p * 4 + 0], c.argb[3]) << c.rate << " pixel " << p;
            }
        }
    }
    setSpanPath(true);
}

// The 4 x 4 grid sampled with point filtering about texel (1, 1); offsets in the vertex file
// (c10: +1 texel in u, +1 in v; c11: -1 texel in u), weights and scale in the pixel file.
TEST(ShadingPrograms, TapSumWeighsTapsAtOffsetsFromTheVertexFile) {
    ShadeTestTexture grid = shadeTestGrid();
    struct TapCase {
        const char* name;
        std::vector<DWORD> words;
        float expected[4];  // bytes
    };
    const DWORD none = kNoRegister;
    const TapCase cases[] = {
        // Taps (2, 1), (1, 2), (0, 1) with red, green and half of everything.
        {"three weighted taps", {kPixelTapSum, 0, 10, 20, 3, none, 0}, {40, 50, 0, 127.5f}},
        // Centre and the pair along u, a third each.
        {"one equal pair", {kPixelTapSum, 0, 10, none, 1, none, 1}, {20, 20, 0, 255}},
        {"scaled by c5.x", {kPixelTapSum, 0, 10, none, 1, 5, 1}, {10, 10, 0, 127.5f}},
        // Centre weight c20 (red only), the pair along u weight c21 (green only).
        {"weighted pair", {kPixelTapSum, 0, 10, 20, 1, none, 1}, {20, 40, 0, 0}},
    };
    for (const TapCase& c : cases) {
        ShadeProgramFixture f;
        f.shading.textures[0] = &grid.texture;
        f.shading.samplers[0].addressU = f.shading.samplers[0].addressV = D3DTADDRESS_CLAMP;
        f.setVertexConstant(10, 0.25f, 0.0f, 0.0f, 0.25f);
        f.setVertexConstant(11, -0.25f, 0.0f, 0.0f, 0.0f);
        const float weights[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}};
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t k = 0; k < 4; ++k) f.pixelF[(20 + r) * 4 + k] = weights[r][k];
        f.pixelF[5 * 4] = 0.5f;
        f.vertexF[5 * 4] = 4.0f;  // the scale is a pixel register
        f.setPixelProgram(c.words);
        PixelInput in{};
        in.varyings[kTex0] = in.varyings[kTex0 + 1] = 0.375f;
        float color[4] = {};
        ASSERT_TRUE(shadePixel(f.shading, in, color)) << c.name;
        expectShadeBytes(color, c.expected, c.name);
    }
}

TEST(ShadingPrograms, ProgramsSampleWithTheLevelOfDetailOfTheirCoordinates) {
    // An 8 x 8 level 0 (red 10) and a 4 x 4 level 1 (red 60). Coordinates changing by 1/4 per
    // pixel in x cover 2 texels of level 0 per pixel: lod log2(2) = 1 -> level 1. By 1/8: lod 0.
    ShadeTestTexture mips(D3DFMT_A8R8G8B8);
    mips.addArgbLevel(8, 8, std::vector<D3DCOLOR>(64, shadeTestArgb(255, 10, 0, 0)));
    mips.addArgbLevel(4, 4, std::vector<D3DCOLOR>(16, shadeTestArgb(255, 60, 0, 0)));
    ShadeProgramFixture f;
    f.shading.textures[1] = &mips.texture;
    f.shading.samplers[1].mipFilter = D3DTEXF_POINT;
    f.setPixelProgram({kPixelTextureColor, 1});
    struct LodCase {
        float dudx, dvdy;
        float red;
    };
    const LodCase cases[] = {
        {0.25f, 0.0f, 60}, {0.125f, 0.0f, 10}, {0.0f, 0.25f, 60}, {0.0f, 0.0f, 10}};
    for (const LodCase& c : cases) {
        PixelInput in{};
        for (int k = 0; k < 4; ++k) in.varyings[kColor0 + k] = 1.0f;
        in.texDx[0][0] = c.dudx;
        in.texDy[0][1] = c.dvdy;
        float color[4];
        ASSERT_TRUE(shadePixel(f.shading, in, color));
        EXPECT_NEAR(color[0] * 255.0f, c.red, 1e-3f) << c.dudx << " " << c.dvdy;
    }
}

TEST(ShadingPrograms, KnowsProgramsOnlyWithParametersInRange) {
    struct KnowsCase {
        bool vertex;
        std::vector<DWORD> words;
        bool known;
    };
    const DWORD none = kNoRegister;
    const KnowsCase cases[] = {
        {true, {kVertexTransform, 0, 4}, true},
        {true, {kVertexTransform, 1020, none}, true},   // c1020..c1023
        {true, {kVertexTransform, 1021, none}, false},  // c1024 is past the file
        {true, {kVertexTransform, none, none}, false},  // the matrix is required
        {true, {kVertexTransform, 0, 1021}, true},      // c1021..c1023
        {true, {kVertexTransform, 0, 1022}, false},
        {true, {kVertexTransform, 0}, false},        // too few words
        {true, {kVertexTransform, 0, 4, 0}, false},  // too many
        {true, {kVertexTransformScroll, 0, 4, 7}, true},
        {true, {kVertexTransformScroll, 1020, none, 1023}, true},
        {true, {kVertexTransformScroll, 0, none, 1024}, false},  // register past the file
        {true, {kVertexTransformScroll, 0, none, none}, false},  // the register is required
        {true, {kVertexTransformScroll, 1021, none, 0}, false},
        {true, {kVertexTransformScroll, 0, 1022, 0}, false},
        {true, {kVertexTransformScroll, 0, 4}, false},  // too few words
        {true, {kVertexScreenQuad, 0, 1}, true},
        {true, {kVertexScreenQuad, 1023, none}, true},
        {true, {kVertexScreenQuad, 1024, 1}, false},  // offset past the file
        {true, {kVertexScreenQuad, none, 1}, false},  // the offset is required
        {true, {kVertexScreenQuad, 0, 1024}, false},  // rectangle past the file
        {true, {kVertexScreenQuad, 0}, false},
        {true, {kVertexScreenQuad, 0, 1, 2}, false},
        {true, {kVertexPassThrough}, true},
        {true, {kVertexPassThrough, 0}, false},
        {true, {kPixelColor}, false},  // a pixel program
        {true, {}, false},
        {false, {kPixelColor}, true},
        {false, {kPixelColor, 0}, false},
        {false, {kPixelTextureColor, 15}, true},
        {false, {kPixelTextureColor, 16}, false},
        {false, {kPixelTextureColor, none}, false},
        {false, {kPixelTextureColor}, false},
        {false, {kPixelTextureAlphaColor, 0}, true},
        {false, {kPixelTextureAlphaColor, 16}, false},
        {false, {kPixelCopy, 15}, true},
        {false, {kPixelCopy, 16}, false},
        {false, {kPixelCopy}, false},
        {false, {kPixelCopy, 0, 0}, false},
        {false, {kVertexScreenQuad, 0, 1}, false},  // a vertex program
        {false, {kPixel2D, 0, 0, 1, 0}, true},
        {false, {kPixel2D, 1023, 31, 31, none}, true},
        {false, {kPixel2D, 1024, 0, 1, 0}, false},  // float register past the file
        {false, {kPixel2D, 0, 32, 1, 0}, false},    // bool register past the file
        {false, {kPixel2D, 0, 0, 32, 0}, false},
        {false, {kPixel2D, 0, none, 1, 0}, false},
        {false, {kPixel2D, 0, 0, 1, 16}, false},  // sampler past 15
        {false, {kPixel2D, 0, 0, 1}, false},
        {false, {kPixelTextureAlphaRate, 15, 1023}, true},
        {false, {kPixelTextureAlphaRate, 16, 0}, false},    // sampler past 15
        {false, {kPixelTextureAlphaRate, 0, 1024}, false},  // rate past the file
        {false, {kPixelTextureAlphaRate, 0, none}, false},
        {false, {kPixelTextureAlphaRate, 0}, false},
        {false, {kPixelBlendRate, 1, 2, 0}, true},
        {false, {kPixelBlendRate, 1023, 1023, 1023}, true},
        {false, {kPixelBlendRate, 1024, 2, 0}, false},  // start past the file
        {false, {kPixelBlendRate, 1, 1024, 0}, false},  // end past the file
        {false, {kPixelBlendRate, 1, 2, none}, false},  // the rate is required
        {false, {kPixelBlendRate, 1, 2}, false},
        {false, {kPixelBlendRate, 1, 2, 0, 0}, false},
        {false, {kPixelTapSum, 0, 10, 20, 16, none, 0}, true},
        {false, {kPixelTapSum, 15, 1016, 1008, 16, 1023, 0}, true},  // c1016..c1023
        {false, {kPixelTapSum, 0, 1017, 0, 16, none, 0}, false},     // offsets past the file
        {false, {kPixelTapSum, 0, 0, 1009, 16, none, 0}, false},     // weights past the file
        {false, {kPixelTapSum, 0, 0, 1016, 7, none, 1}, true},       // centre and 7 pairs
        {false, {kPixelTapSum, 0, 0, 1017, 7, none, 1}, false},
        {false, {kPixelTapSum, 0, 0, none, 8, none, 1}, false},  // 17 taps
        {false, {kPixelTapSum, 0, 0, none, 17, none, 0}, false},
        {false, {kPixelTapSum, 0, 0, none, 0, none, 0}, false},  // no taps
        {false, {kPixelTapSum, 16, 0, none, 1, none, 0}, false},
        {false, {kPixelTapSum, 0, none, none, 1, none, 0}, false},  // the offsets are required
        {false, {kPixelTapSum, 0, 0, none, 1, 1024, 0}, false},
        {false, {kPixelTapSum, 0, 0, none, 1, none, 2}, false},
        {false, {kPixelTapSum, 0, 0, none, 1, none}, false},
        {false, {kVertexPassThrough}, false},      // a vertex program
        {false, {kVertexTransform, 0, 4}, false},  // a vertex program
        {false, {}, false},
    };
    for (const KnowsCase& c : cases) {
        const bool known = c.vertex ? knowsVertexProgram(c.words.data(), c.words.size())
                                    : knowsPixelProgram(c.words.data(), c.words.size());
        std::string words;
        for (DWORD w : c.words) words += std::to_string(w) + " ";
        EXPECT_EQ(known, c.known) << (c.vertex ? "vertex " : "pixel ") << words;
    }
    EXPECT_FALSE(knowsVertexProgram(nullptr, 3));
    EXPECT_FALSE(knowsPixelProgram(nullptr, 1));
}

}  // namespace
}  // namespace d3d9::raster
