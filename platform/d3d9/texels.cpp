// Decoding single texels of the sampled formats into A8R8G8B8.
#include "platform/d3d9/texels.h"

#include <cstddef>

namespace d3d9 {

namespace {

// Turns one texel of a texture's raw bytes into an A8R8G8B8 colour. decodeTexel first asks
// canDecodeTexels, then either finds the 4x4 block that holds the texel and lets the block helpers
// work out colour and alpha, or reads the texel straight from its row. Values wider than a byte
// are joined low byte first, so neither alignment nor the byte order of the host matters. The
// caller must pass coordinates that lie inside the data.
std::uint32_t texelLoad16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8);
}

std::uint32_t texelLoad32(const std::uint8_t* p) {
    return texelLoad16(p) | (texelLoad16(p + 2) << 16);
}

D3DCOLOR texelArgb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Repeating the top bits in the low ones maps the full range: 0 stays 0, 16 becomes 132 and 31
// becomes 255.
std::uint32_t texelWiden5(std::uint32_t v) { return (v << 3) | (v >> 2); }
std::uint32_t texelWiden6(std::uint32_t v) { return (v << 2) | (v >> 4); }

struct TexelRgb {
    std::uint32_t r, g, b;
};

TexelRgb texelFrom565(std::uint32_t v) {
    return {texelWiden5((v >> 11) & 0x1F), texelWiden6((v >> 5) & 0x3F), texelWiden5(v & 0x1F)};
}

// The colour of texel (i, j) of an 8-byte colour block; threeColour allows the DXT1 mode.
D3DCOLOR texelColourBlock(const std::uint8_t* block, UINT i, UINT j, bool threeColour) {
    const std::uint32_t w0 = texelLoad16(block), w1 = texelLoad16(block + 2);
    // Two bits per texel, row by row from the lowest bit: texel (1, 2) is at bit 18.
    const std::uint32_t index = (texelLoad32(block + 4) >> (2 * (4 * j + i))) & 3;
    const TexelRgb c0 = texelFrom565(w0), c1 = texelFrom565(w1);
    switch (index) {
        case 0:
            return texelArgb(255, c0.r, c0.g, c0.b);
        case 1:
            return texelArgb(255, c1.r, c1.g, c1.b);
        default:
            break;
    }
    // The raw 16-bit words are compared, not the widened colours. In this mode index 2 is the
    // average and index 3 is transparent black.
    if (threeColour && w0 <= w1) {
        if (index == 3) return 0;
        return texelArgb(255, (c0.r + c1.r + 1) / 2, (c0.g + c1.g + 1) / 2, (c0.b + c1.b + 1) / 2);
    }
    // Adding 1 rounds to the nearest value: near 255 and far 0 give 170, and swapped they give 85.
    auto third = [](std::uint32_t near, std::uint32_t far) { return (2 * near + far + 1) / 3; };
    if (index == 2) return texelArgb(255, third(c0.r, c1.r), third(c0.g, c1.g), third(c0.b, c1.b));
    return texelArgb(255, third(c1.r, c0.r), third(c1.g, c0.g), third(c1.b, c0.b));
}

std::uint32_t texelDxt5Alpha(const std::uint8_t* block, UINT i, UINT j) {
    const std::uint32_t a0 = block[0], a1 = block[1];
    const UINT shift = 3 * (4 * j + i);  // 0..45 within the 48 index bits
    std::uint64_t bitsWord = 0;
    // block[2] ends up in the lowest bits. One joined word is needed because an index can cross a
    // byte border, as texel (1, 1) does at bits 15 to 17.
    for (int k = 5; k >= 0; --k) bitsWord = (bitsWord << 8) | block[2 + k];
    const auto index = static_cast<std::uint32_t>((bitsWord >> shift) & 7);
    if (index == 0) return a0;
    if (index == 1) return a1;
    // Six steps between the end values: with 255 and 0, index 2 gives 219 and index 7 gives 36.
    if (a0 > a1) return ((8 - index) * a0 + (index - 1) * a1 + 3) / 7;
    // Must come before the last formula, where 6 - index would wrap for index 7.
    if (index == 6) return 0;
    if (index == 7) return 255;
    return ((6 - index) * a0 + (index - 1) * a1 + 2) / 5;
}

}  // namespace

// Keep this list in step with decodeTexel: a plain format added only here would reach its default
// case and decode to 0.
bool canDecodeTexels(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8:
        case D3DFMT_L8:
        case D3DFMT_A8L8:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_R5G6B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_DXT1:
        case D3DFMT_DXT3:
        case D3DFMT_DXT5:
            return true;
        default:
            return false;
    }
}

D3DCOLOR decodeTexel(D3DFORMAT format, const std::uint8_t* bits, UINT pitch, UINT x, UINT y) {
    // Without this test, a block format other than the three listed would be decoded as DXT5.
    if (!canDecodeTexels(format)) return 0;
    if (isBlockCompressed(format)) {
        const std::size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        // pitch spans one row of blocks, four texel rows. For DXT5, texel (9, 5) is one pitch plus
        // 32 bytes in, at i = 1, j = 1.
        const std::uint8_t* block = bits + static_cast<std::size_t>(y / 4) * pitch +
                                    static_cast<std::size_t>(x / 4) * blockBytes;
        const UINT i = x % 4, j = y % 4;
        if (format == D3DFMT_DXT1) return texelColourBlock(block, i, j, true);
        // The alpha half comes first in 16-byte blocks, so colour starts at byte 8. The mask
        // removes the 255 that texelColourBlock puts in.
        const D3DCOLOR rgb = texelColourBlock(block + 8, i, j, false) & 0x00FFFFFFu;
        std::uint32_t a;
        if (format == D3DFMT_DXT3) {
            const UINT index = 4 * j + i;
            // Even texels use the low four bits of a byte, odd ones the high four. Multiplying by
            // 17 maps 15 to 255.
            a = ((block[index / 2] >> (4 * (index % 2))) & 0xF) * 17;
        } else {
            a = texelDxt5Alpha(block, i, j);
        }
        return (a << 24) | rgb;
    }
    const std::uint8_t* row = bits + static_cast<std::size_t>(y) * pitch;
    switch (format) {
        case D3DFMT_A8R8G8B8:
            return texelLoad32(row + 4 * static_cast<std::size_t>(x));
        case D3DFMT_X8R8G8B8:
            return texelLoad32(row + 4 * static_cast<std::size_t>(x)) | 0xFF000000u;
        case D3DFMT_A8:
            return static_cast<D3DCOLOR>(row[x]) << 24;
        case D3DFMT_L8: {
            const std::uint32_t l = row[x];
            return texelArgb(255, l, l, l);
        }
        case D3DFMT_A8L8: {
            const std::uint32_t v = texelLoad16(row + 2 * static_cast<std::size_t>(x));
            const std::uint32_t l = v & 0xFF;
            return texelArgb(v >> 8, l, l, l);
        }
        case D3DFMT_A4R4G4B4: {
            const std::uint32_t v = texelLoad16(row + 2 * static_cast<std::size_t>(x));
            return texelArgb(((v >> 12) & 0xF) * 17, ((v >> 8) & 0xF) * 17, ((v >> 4) & 0xF) * 17,
                             (v & 0xF) * 17);
        }
        case D3DFMT_R5G6B5: {
            const TexelRgb c = texelFrom565(texelLoad16(row + 2 * static_cast<std::size_t>(x)));
            return texelArgb(255, c.r, c.g, c.b);
        }
        case D3DFMT_A1R5G5B5: {
            const std::uint32_t v = texelLoad16(row + 2 * static_cast<std::size_t>(x));
            // The single alpha bit means fully opaque or fully transparent.
            return texelArgb((v & 0x8000u) ? 255 : 0, texelWiden5((v >> 10) & 0x1F),
                             texelWiden5((v >> 5) & 0x1F), texelWiden5(v & 0x1F));
        }
        default:
            return 0;
    }
}

}  // namespace d3d9
