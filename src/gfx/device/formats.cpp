// The library's format table and format classes.
#include "gfx/device/formats.h"

#include "platform/d3d9/d3d9.h"

namespace mgfx {
namespace {

// Maps library format codes to Direct3D formats and bit counts through one switch, and answers the
// two class questions from 128-bit sets. Nothing is stored between calls, and an unknown code
// yields zeros or false instead of an error. The class sets cover more codes than the switch does,
// so a code such as 16 counts as block compressed and still has no Direct3D format.
struct FormatRow {
    std::uint32_t d3d;
    std::uint32_t bits;
};

constexpr FormatRow row(std::int32_t code) {
    switch (code) {
        case FORMAT_A8B8G8R8:
            return {d3d9::D3DFMT_A8B8G8R8, 32};
        case FORMAT_A8R8G8B8:
            return {d3d9::D3DFMT_A8R8G8B8, 32};
        case FORMAT_R32F:
            return {d3d9::D3DFMT_R32F, 32};
        case FORMAT_A16B16G16R16F:
            return {d3d9::D3DFMT_A16B16G16R16F, 64};
        case FORMAT_A32B32G32R32F:
            return {d3d9::D3DFMT_A32B32G32R32F, 128};
        case FORMAT_D24S8:
            return {d3d9::D3DFMT_D24S8, 32};
        case FORMAT_DXT1:
            // A 4 x 4 block takes 8 bytes here, and 64 bits over 16 pixels make 4 per pixel. DXT3
            // and DXT5 blocks take 16 bytes, hence their 8.
            return {d3d9::D3DFMT_DXT1, 4};
        case FORMAT_DXT3:
            return {d3d9::D3DFMT_DXT3, 8};
        case FORMAT_DXT5:
            return {d3d9::D3DFMT_DXT5, 8};
        case FORMAT_A8:
            return {d3d9::D3DFMT_A8, 8};
        case FORMAT_D16:
            return {d3d9::D3DFMT_D16, 16};
        case FORMAT_R5G6B5:
            return {d3d9::D3DFMT_R5G6B5, 16};
        case FORMAT_A1R5G5B5:
            return {d3d9::D3DFMT_A1R5G5B5, 16};
        case FORMAT_A4R4G4B4:
            return {d3d9::D3DFMT_A4R4G4B4, 16};
        case FORMAT_D24FS8:
            return {d3d9::D3DFMT_D24FS8, 32};
        case FORMAT_X8R8G8B8:
            return {d3d9::D3DFMT_X8R8G8B8, 32};
        case FORMAT_G16R16:
            return {d3d9::D3DFMT_G16R16, 32};
        case FORMAT_A2B10G10R10:
            return {d3d9::D3DFMT_A2B10G10R10, 32};
        case FORMAT_A16B16G16R16:
            return {d3d9::D3DFMT_A16B16G16R16, 64};
        case FORMAT_G32R32F:
            return {d3d9::D3DFMT_G32R32F, 64};
        case FORMAT_G16R16F:
            return {d3d9::D3DFMT_G16R16F, 32};
        case FORMAT_R16F:
            return {d3d9::D3DFMT_R16F, 16};
        default:
            return {0, 0};
    }
}

// A 128-bit set of codes.
struct CodeSet {
    std::uint64_t bits[2] = {};
    constexpr CodeSet& add(std::int32_t from, std::int32_t to) {
        // Code 71 goes to word 1 (71 >> 6), bit 7 (71 & 63). The bounds are not checked, so a
        // range has to stay within 0..127.
        for (std::int32_t c = from; c <= to; ++c) bits[c >> 6] |= std::uint64_t{1} << (c & 63);
        return *this;
    }
    constexpr bool has(std::int32_t code) const {
        // The range test comes first because the shift and the index below it are valid only for
        // codes inside the set.
        return code >= 0 && code < FORMAT_CODE_COUNT && ((bits[code >> 6] >> (code & 63)) & 1) != 0;
    }
};

constexpr CodeSet kBlockCompressed =
    CodeSet{}.add(6, 8).add(16, 18).add(71, 72).add(80, 83).add(86, 95).add(96, 102);
constexpr CodeSet kDepth =
    CodeSet{}.add(5, 5).add(19, 21).add(31, 32).add(47, 48).add(74, 75).add(78, 79).add(108, 110);

}  // namespace

std::uint32_t d3dFormatOf(std::int32_t code) { return row(code).d3d; }
std::uint32_t formatBitsPerPixel(std::int32_t code) { return row(code).bits; }
bool isBlockCompressedFormat(std::int32_t code) { return kBlockCompressed.has(code); }
bool isDepthFormat(std::int32_t code) { return kDepth.has(code); }

std::uint32_t d3dMultiSampleOf(std::int32_t code) {
    switch (code) {
        case 1:
            return d3d9::D3DMULTISAMPLE_2_SAMPLES;
        case 2:
            return d3d9::D3DMULTISAMPLE_4_SAMPLES;
        default:
            return d3d9::D3DMULTISAMPLE_NONE;
    }
}

}  // namespace mgfx
