// Tests of texel decoding: one hand-worked pixel per plain format and hand-worked DXT blocks.
#include "platform/d3d9/texels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace d3d9 {
namespace {

// An 8 x 8 level (2 x 2 blocks for DXT) with a padded pitch, full of junk except the bytes put at
// pixel (1, 1) or block (1, 1): decoding there also checks the pitch and x addressing.
struct TexelImage {
    UINT pitch;
    std::vector<std::uint8_t> bytes;
    TexelImage(UINT rowBytes, UINT rows)
        : pitch(rowBytes + 4), bytes(std::size_t{pitch} * rows, 0xCC) {}
    void putAt(std::size_t offset, const std::vector<std::uint8_t>& data) {
        for (std::size_t k = 0; k < data.size(); ++k) bytes[offset + k] = data[k];
    }
};

TexelImage texelPlainImage(UINT bytesPerPixel, const std::vector<std::uint8_t>& pixel) {
    TexelImage image(8 * bytesPerPixel, 8);
    image.putAt(image.pitch + bytesPerPixel, pixel);
    return image;
}

TexelImage texelBlockImage(const std::vector<std::uint8_t>& block) {
    const auto blockBytes = static_cast<UINT>(block.size());
    TexelImage image(2 * blockBytes, 2);
    image.putAt(image.pitch + blockBytes, block);
    return image;
}

struct PlainTexelCase {
    const char* name;
    D3DFORMAT format;
    UINT bytesPerPixel;
    std::vector<std::uint8_t> pixel;  // bytes in memory order
    D3DCOLOR expected;
};

TEST(Texels, PlainFormatsDecodeOnePixel) {
    const PlainTexelCase cases[] = {
        // Memory B, G, R, A.
        {"A8R8G8B8", D3DFMT_A8R8G8B8, 4, {0x11, 0x22, 0x33, 0x44}, 0x44332211u},
        // The stored alpha byte is ignored.
        {"X8R8G8B8", D3DFMT_X8R8G8B8, 4, {0x11, 0x22, 0x33, 0x00}, 0xFF332211u},
        // Alpha only; colour black.
        {"A8", D3DFMT_A8, 1, {0x80}, 0x80000000u},
        {"L8", D3DFMT_L8, 1, {0x5A}, 0xFF5A5A5Au},
        // Low byte luminance 0x40, high byte alpha 0xC0.
        {"A8L8", D3DFMT_A8L8, 2, {0x40, 0xC0}, 0xC0404040u},
        // Word 0x8C3F: a 8 -> 136 (0x88), r 0xC -> 204 (0xCC), g 3 -> 51 (0x33), b 0xF -> 255.
        {"A4R4G4B4", D3DFMT_A4R4G4B4, 2, {0x3F, 0x8C}, 0x88CC33FFu},
        // Word 0xACCD: r 21 -> 168|5 = 173 (0xAD), g 38 -> 152|2 = 154 (0x9A),
        // b 13 -> 104|3 = 107 (0x6B).
        {"R5G6B5", D3DFMT_R5G6B5, 2, {0xCD, 0xAC}, 0xFFAD9A6Bu},
        // Word 0xFC10: a 1 -> 255, r 31 -> 255, g 0, b 16 -> 128|4 = 132 (0x84).
        {"A1R5G5B5 opaque", D3DFMT_A1R5G5B5, 2, {0x10, 0xFC}, 0xFFFF0084u},
        // Word 0x0443: a 0, r 1 -> 8, g 2 -> 16 (0x10), b 3 -> 24 (0x18).
        {"A1R5G5B5 clear", D3DFMT_A1R5G5B5, 2, {0x43, 0x04}, 0x00081018u},
    };
    for (const PlainTexelCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(canDecodeTexels(c.format));
        const TexelImage image = texelPlainImage(c.bytesPerPixel, c.pixel);
        EXPECT_EQ(decodeTexel(c.format, image.bytes.data(), image.pitch, 1, 1), c.expected);
    }
}

TEST(Texels, OtherFormatsAreNotDecoded) {
    const TexelImage image = texelPlainImage(4, {0x11, 0x22, 0x33, 0x44});
    for (D3DFORMAT format :
         {D3DFMT_UNKNOWN, D3DFMT_A8B8G8R8, D3DFMT_D24S8, D3DFMT_R32F, D3DFMT_A16B16G16R16F}) {
        SCOPED_TRACE(static_cast<unsigned>(format));
        EXPECT_FALSE(canDecodeTexels(format));
        EXPECT_EQ(decodeTexel(format, image.bytes.data(), image.pitch, 1, 1), 0u);
    }
}

// Expected colours of the 16 texels of a block, row by row.
using TexelBlockColours = std::vector<D3DCOLOR>;

void expectTexelBlock(D3DFORMAT format, const std::vector<std::uint8_t>& block,
                      const TexelBlockColours& expected) {
    const TexelImage image = texelBlockImage(block);
    for (UINT j = 0; j < 4; ++j) {
        for (UINT i = 0; i < 4; ++i) {
            SCOPED_TRACE(::testing::Message() << "texel " << i << "," << j);
            EXPECT_EQ(decodeTexel(format, image.bytes.data(), image.pitch, 4 + i, 4 + j),
                      expected[4 * j + i]);
        }
    }
}

// End colours used below, 5:6:5 words widened by hand:
//   0xFFE0 = r 31, g 63, b 0   -> (255, 255, 0)
//   0x040A = r 0,  g 32, b 10  -> (0, 128|2 = 130, 80|2 = 82)
// Colour indices, one byte per row (texel i at bits 2i):
//   row 0: 0 1 2 3 -> 0xE4; row 1: 3 2 1 0 -> 0x1B; row 2: 2 2 2 2 -> 0xAA; row 3: 0 0 0 1 -> 0x40.
TEST(Texels, Dxt1FourColourBlock) {
    // c0 0xFFE0 > c1 0x040A: four colours.
    // c2 = (2 c0 + c1 + 1) / 3: r 511/3 = 170, g 641/3 = 213, b 83/3 = 27   -> 0xFFAAD51B
    // c3 = (c0 + 2 c1 + 1) / 3: r 256/3 = 85,  g 516/3 = 172, b 165/3 = 55  -> 0xFF55AC37
    // (g and b of c3 round up: exact 171.67 and 54.67.)
    const D3DCOLOR c0 = 0xFFFFFF00u, c1 = 0xFF008252u, c2 = 0xFFAAD51Bu, c3 = 0xFF55AC37u;
    expectTexelBlock(D3DFMT_DXT1, {0xE0, 0xFF, 0x0A, 0x04, 0xE4, 0x1B, 0xAA, 0x40},
                     {c0, c1, c2, c3, c3, c2, c1, c0, c2, c2, c2, c2, c0, c0, c0, c1});
}

TEST(Texels, Dxt1ThreeColourBlock) {
    // c0 0x040A <= c1 0xFFE0: three colours and transparent black.
    // c2 = (c0 + c1 + 1) / 2: r 256/2 = 128, g 386/2 = 193, b 83/2 = 41 -> 0xFF80C129
    const D3DCOLOR c0 = 0xFF008252u, c1 = 0xFFFFFF00u, c2 = 0xFF80C129u, c3 = 0;
    expectTexelBlock(D3DFMT_DXT1, {0x0A, 0x04, 0xE0, 0xFF, 0xE4, 0x1B, 0xAA, 0x40},
                     {c0, c1, c2, c3, c3, c2, c1, c0, c2, c2, c2, c2, c0, c0, c0, c1});
    // Equal end colours (0x001F, blue) are three-colour too: index 3 is transparent.
    const D3DCOLOR b = 0xFF0000FFu;
    expectTexelBlock(D3DFMT_DXT1, {0x1F, 0x00, 0x1F, 0x00, 0xE4, 0x1B, 0xAA, 0x40},
                     {b, b, b, 0, 0, b, b, b, b, b, b, b, b, b, b, b});
}

TEST(Texels, Dxt3ExplicitAlphaAndFourColours) {
    // Alpha nibbles, low first: texel k has alpha k, so 17 k after widening.
    // Colour c0 0x040A <= c1 0xFFE0 still gives four colours, no transparency:
    // c2 = (2 c0 + c1 + 1) / 3: r 256/3 = 85,  g 516/3 = 172, b 165/3 = 55 -> 0x55AC37
    // c3 = (c0 + 2 c1 + 1) / 3: r 511/3 = 170, g 641/3 = 213, b 83/3 = 27  -> 0xAAD51B
    const D3DCOLOR c0 = 0x008252u, c1 = 0xFFFF00u, c2 = 0x55AC37u, c3 = 0xAAD51Bu;
    const D3DCOLOR rgb[16] = {c0, c1, c2, c3, c3, c2, c1, c0, c2, c2, c2, c2, c0, c0, c0, c1};
    TexelBlockColours expected;
    for (std::uint32_t k = 0; k < 16; ++k) expected.push_back(((17 * k) << 24) | rgb[k]);
    expectTexelBlock(D3DFMT_DXT3,
                     {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,  // alpha
                      0x0A, 0x04, 0xE0, 0xFF, 0xE4, 0x1B, 0xAA, 0x40},
                     expected);
}

// DXT5 alpha indices: texel k has index k % 8. The first eight indices 0..7 at 3 bits each are
// octal 76543210 = 0xFAC688, so the six index bytes are 88 C6 FA 88 C6 FA.
// Colour: c0 0xF800 (red), c1 0x001F, all indices 0 -> rgb 0xFF0000.
TexelBlockColours texelDxt5Expected(const std::uint32_t (&alphaByIndex)[8]) {
    TexelBlockColours expected;
    for (std::uint32_t k = 0; k < 16; ++k)
        expected.push_back((alphaByIndex[k % 8] << 24) | 0xFF0000u);
    return expected;
}

std::vector<std::uint8_t> texelDxt5Block(std::uint8_t a0, std::uint8_t a1) {
    return {a0, a1, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
}

TEST(Texels, Dxt5EightValueAlpha) {
    // a0 200 > a1 50; index k: ((8 - k) 200 + (k - 1) 50 + 3) / 7
    // 2: 1253/7 = 179  3: 1103/7 = 157  4: 953/7 = 136  5: 803/7 = 114  6: 653/7 = 93
    // 7: 503/7 = 71   (exact 178.57, 157.14, 135.71, 114.29, 92.86, 71.43)
    const std::uint32_t alpha[8] = {200, 50, 179, 157, 136, 114, 93, 71};
    expectTexelBlock(D3DFMT_DXT5, texelDxt5Block(200, 50), texelDxt5Expected(alpha));
}

TEST(Texels, Dxt5SixValueAlpha) {
    // a0 41 <= a1 200; index k in 2..5: ((6 - k) 41 + (k - 1) 200 + 2) / 5
    // 2: 366/5 = 73  3: 525/5 = 105  4: 684/5 = 136  5: 843/5 = 168; 6 -> 0, 7 -> 255
    // (exact 72.8, 104.6, 136.4, 168.2)
    const std::uint32_t alpha[8] = {41, 200, 73, 105, 136, 168, 0, 255};
    expectTexelBlock(D3DFMT_DXT5, texelDxt5Block(41, 200), texelDxt5Expected(alpha));
    // Equal end alphas are the six-value mode: (4 100 + 100 + 2) / 5 = 100 for index 2.
    const std::uint32_t equal[8] = {100, 100, 100, 100, 100, 100, 0, 255};
    expectTexelBlock(D3DFMT_DXT5, texelDxt5Block(100, 100), texelDxt5Expected(equal));
}

}  // namespace
}  // namespace d3d9
