// Inputs of the rasteriser's fuzz target and its corpus. The target reads an input as a
// sequence of little-endian fields; a field past the end of the input reads as zero, and every
// buffer it makes is exactly as large as its size field (capped) says, filled from the input.
//
// Layout, in order:
//   u8  size        bits 0-3: target width - 1, bits 4-7: target height - 1 (1..16 each)
//   u8  setup       bit 0: X8R8G8B8 target (else A8R8G8B8); bit 1: a depth surface;
//                   bit 2: the depth surface is D16 (else D24S8); bit 3: 32-bit indices;
//                   bit 4: a texture on sampler 0; bit 5: a second target (render target 1,
//                   filled like the first); bit 6: the second target is R5G6B5, a format
//                   never written (else A8R8G8B8)
//   u32 colour fill every pixel of the targets (R5G6B5: its low 16 bits)
//   u32 depth fill  every D24S8 word (D16: its low 16 bits)
//   u8 x4           viewport X, Y, Width, Height; u8 x2 MinZ, MaxZ (value / 255)
//   i8 x4           scissor left, top, right, bottom
//   u8  elements    (count % 9), each: u8 stream (% 3; stream 2 is never bound), u8 offset,
//                   u8 type, u8 usage, u8 usage index (raw)
//   streams 0, 1    each: u16 size (capped at kRasterFuzzMaxStreamBytes), u16 offset,
//                   u16 stride, then size bytes
//   indices         u16 size (capped at kRasterFuzzMaxIndexBytes), then size bytes
//   texture         u8 format (RasterFuzzFormat, % its count), u8 shape (bits 0-2: width - 1,
//                   bits 3-5: height - 1, bits 6-7: levels - 1), then each level's bytes (rows
//                   packed; block formats in rows of 4 x 4 blocks) - read even when unbound
//   sampler 0       u8 addressU, u8 addressV, u32 border, u8 mag, u8 min, u8 mip,
//                   u8 maxMipLevel, u8 sRGB (raw)
//   stages 0, 1     u8 colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2,
//                   texCoordIndex (raw); stages 2.. are disabled
//   projection      u8 flag; when set, 16 floats (row-major) of the fixed-function projection
//                   (world and view are identity; identity when the flag is clear)
//   vertex program  u8 select (0 none, 1 the transform program, 2 the screen quad, other: a
//                   u32 first word follows), then u8 parameter count (% 8) and that many u32
//                   words
//   pixel program   u8 select (0 none, 1 colour, 2 texture x colour, 3 texture alpha x
//                   colour, 4 the 2D program, 5 copy, other: a u32 first word follows), then
//                   u8 parameter count (% 8) and that many u32 words
//   registers       for vertex, then pixel: u8 count (% 17) of float4 writes, each u16
//                   register (% 1024) and 4 floats; then u32 vertex bools, u32 pixel bools
//                   (bit i: register b[i])
//   draws           u8 count (1 + count % 3), each: u8 primitive type (raw), u8 primitive
//                   count (% (kRasterFuzzMaxPrimitives + 1)), u8 flags (bit 0: indexed),
//                   u16 start vertex, i32 base vertex, u16 start index, then u8 count (% 17)
//                   of render state changes, each u8 state (RasterFuzzState, % its count) and
//                   u32 value. States start at the device's defaults (depth test off) and
//                   carry over to the next draw.
// A valid input's payload is the target after every draw: its rows packed (width x 4 bytes
// each), then the depth surface's rows packed when there is one, then the second target's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

constexpr std::uint32_t kRasterFuzzMaxStreamBytes = 1024;
constexpr std::uint32_t kRasterFuzzMaxIndexBytes = 512;
constexpr std::uint32_t kRasterFuzzMaxPrimitives = 32;

// Texture formats a fuzz input picks from, in this order.
enum class RasterFuzzFormat : std::uint8_t {
    A8R8G8B8,
    X8R8G8B8,
    A8,
    L8,
    A8L8,
    A4R4G4B4,
    R5G6B5,
    A1R5G5B5,
    Dxt1,
    Dxt3,
    Dxt5,
    R32F,  // a format the samplers do not read
    Count
};

// Render states a fuzz input changes, in this order.
enum class RasterFuzzState : std::uint8_t {
    ZEnable,
    ZWriteEnable,
    AlphaTestEnable,
    LastPixel,
    SrcBlend,
    DestBlend,
    CullMode,
    ZFunc,
    AlphaRef,
    AlphaFunc,
    AlphaBlendEnable,
    StencilEnable,
    StencilFail,
    StencilZFail,
    StencilPass,
    StencilFunc,
    StencilRef,
    StencilMask,
    StencilWriteMask,
    TextureFactor,
    ColorWriteEnable,
    BlendOp,
    ScissorTestEnable,
    SrgbWriteEnable,
    SeparateAlphaBlendEnable,
    SrcBlendAlpha,
    DestBlendAlpha,
    BlendOpAlpha,
    ColorWriteEnable1,
    Count
};

// A valid input carries the payload the target's decode must answer (above); the others are
// seeds replayed for crashes and writes outside the target only.
struct RasterCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
// Valid: a textured quad, a blended strip, lines, points, a depth and stencil case, a draw
// through the programs. Seeds: extreme coordinates, indices and stream ranges out of bounds,
// every texture format with linear filtering.
std::vector<RasterCorpusFile> rasterCorpus();

}  // namespace z64test
