// Writer of ".v9t" texture files for tests and fuzz corpora.
//
// A file is the header ("GT9V", the version's four digits, an unused word, the header size,
// the texture count, and from "0500" a reserved word and the extra-block size), padding up to
// the header size, the offset table (each texture's head position), the extra block (every
// texture's tagged records in texture order) and then per texture its 8-byte head, an
// extension (12 bytes or more, written when asked and the version is "0600" or later) and its
// level data. Level data is the texture's own bytes or, when it gives none, a pattern of the
// size its levels take. The writer keeps its own format table and level sizes. Functions keep
// no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct V9tTagged {
    std::uint16_t key = 0;
    std::vector<std::uint32_t> words;  // at most 255
    std::uint8_t lastFlag = 0;         // as stored; readers set their own
};

struct V9tTexture {
    std::uint32_t kind = 0;  // 0 2D, 1 cube, 2 volume; 3..15 kinds without a texture
    std::uint32_t levels = 1;
    std::uint32_t format = 1;  // library format code
    std::uint32_t log2Width = 0;
    std::uint32_t log2Height = 0;  // cube faces take the width
    std::uint32_t log2Depth = 0;
    // Head word 1 without its top nibble: address U, V (bits 0-7), filters (12-23), anisotropy
    // (24-27).
    std::uint32_t sampler = 0;
    // Sets the head's extension nibble; the extension is written from "0600" on.
    bool extension = false;
    std::uint32_t extensionSize = 12;  // bytes beyond 12 are zeros
    float mipBias = 0.0f;
    std::uint32_t maxMipLevel = 0;
    std::uint8_t srgb = 0;
    std::vector<V9tTagged> tagged;   // at most 15
    std::vector<std::uint8_t> data;  // the level data; empty: a pattern of v9tDataBytes
};

struct V9tFile {
    std::string version = "0600";  // "0200", "0300", "0400", "0500", "0600", "1600", "2600"
    std::uint32_t headerSize = 0;  // 0: 20 before "0500", else 28
    std::uint32_t unusedWord = 0;
    std::vector<V9tTexture> textures;
};

// Bits per pixel of a library format code (0 without a format); block-compressed codes.
std::uint32_t v9tBitsPerPixel(std::uint32_t format);
bool v9tBlockCompressed(std::uint32_t format);
// File bytes of one level (all six faces of a cube level, all slices of a volume level) of a
// texture of the given kind, format and full-size log2 sizes.
std::uint64_t v9tLevelBytes(const V9tTexture& texture, std::uint32_t level);
// File bytes of one face of a 2D or cube level, or one slice of a volume level.
std::uint64_t v9tFaceBytes(const V9tTexture& texture, std::uint32_t level);
// Position of a level's data (face 0 or slice 0) within the texture's level data.
std::uint64_t v9tLevelOffset(const V9tTexture& texture, std::uint32_t level);
// All level data of the texture.
std::uint64_t v9tDataBytes(const V9tTexture& texture);
// The level data the file holds for texture i: its own bytes or the pattern.
std::vector<std::uint8_t> v9tData(const V9tTexture& texture, std::size_t index);

std::vector<std::uint8_t> v9tFile(const V9tFile& file);
// A file of one 2D texture of one level in 32-bit colour with alpha (format code 1), of
// 2^log2Width x 2^log2Height texels; data empty: the pattern.
std::vector<std::uint8_t> v9tSingleTexture(std::uint32_t log2Width, std::uint32_t log2Height,
                                           std::vector<std::uint8_t> data = {});

}  // namespace z64test
