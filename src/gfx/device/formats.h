// Library pixel-format codes (one byte, 0..111) and their Direct3D formats.
#pragma once

#include <cstdint>

namespace mgfx {

enum : std::int32_t {
    FORMAT_A8B8G8R8 = 0,
    FORMAT_A8R8G8B8 = 1,
    FORMAT_R32F = 2,
    FORMAT_A16B16G16R16F = 3,
    FORMAT_A32B32G32R32F = 4,
    FORMAT_D24S8 = 5,
    FORMAT_DXT1 = 6,
    FORMAT_DXT3 = 7,
    FORMAT_DXT5 = 8,
    FORMAT_A8 = 15,
    FORMAT_D16 = 20,
    FORMAT_R5G6B5 = 25,
    FORMAT_A1R5G5B5 = 26,
    FORMAT_A4R4G4B4 = 27,
    FORMAT_D24FS8 = 31,
    FORMAT_X8R8G8B8 = 33,
    FORMAT_G16R16 = 35,
    FORMAT_A2B10G10R10 = 64,
    FORMAT_A16B16G16R16 = 65,
    FORMAT_G32R32F = 76,
    FORMAT_G16R16F = 105,
    FORMAT_R16F = 106,
    FORMAT_CODE_COUNT = 112,
};

// The Direct3D format of a code; 0 for codes without one (and outside 0..111).
std::uint32_t d3dFormatOf(std::int32_t code);
// Bits per pixel of a code's format (4 for DXT1, 8 for DXT3/5); 0 without one.
std::uint32_t formatBitsPerPixel(std::int32_t code);
// Membership of the two format classes; false outside 0..111.
bool isBlockCompressedFormat(std::int32_t code);
bool isDepthFormat(std::int32_t code);

// Library multisample code (0 none, 1 two samples, 2 four samples) to the Direct3D type; other
// codes give none.
std::uint32_t d3dMultiSampleOf(std::int32_t code);

}  // namespace mgfx
