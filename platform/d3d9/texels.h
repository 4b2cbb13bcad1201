// Reading one texel of a texture level as an A8R8G8B8 colour, for sampling in the stand-in.
//
// Rules (all integer, the same bytes give the same colour everywhere):
// - Bytes are little-endian: an A8R8G8B8 texel is B, G, R, A in memory.
// - X8R8G8B8 answers alpha 255. A8 answers (a, 0, 0, 0): colour black, as the device samples it.
//   L8 answers (255, l, l, l); A8L8 (low byte l, high byte a) answers (a, l, l, l).
// - Narrow channels widen by bit replication: 4 bits x -> x * 17, 5 bits x -> (x << 3) | (x >> 2),
//   6 bits x -> (x << 2) | (x >> 4); the alpha bit of A1R5G5B5 gives 0 or 255.
// - DXT blocks are 4 x 4 texels; texel (i, j) of a block has index 4 * j + i, and its bits start
//   at 2 * index (colour) or 4 * index (DXT3 alpha) or 3 * index (DXT5 alpha), least significant
//   first. The two 5:6:5 end colours c0, c1 widen as above, then per 8-bit channel:
//   - four-colour mode: c2 = (2 * c0 + c1 + 1) / 3, c3 = (c0 + 2 * c1 + 1) / 3 (nearest);
//   - DXT1 when c0 <= c1 as 16-bit words: c2 = (c0 + c1 + 1) / 2 (halves round up), c3 is
//     transparent black (0x00000000). DXT3 and DXT5 always use the four-colour mode.
//   - DXT1 alpha is 255 for the other entries; DXT3 alpha is its 4-bit value * 17.
//   - DXT5 end alphas a0, a1: if a0 > a1, index k in 2..7 gives
//     ((8 - k) * a0 + (k - 1) * a1 + 3) / 7; otherwise k in 2..5 gives
//     ((6 - k) * a0 + (k - 1) * a1 + 2) / 5, 6 gives 0 and 7 gives 255 (all to nearest).
// - For DXT formats pitch is the byte pitch of a row of blocks; x, y still address texels.
// The caller keeps x, y inside the level (for DXT, inside its whole blocks); nothing is checked.
// Pure functions, safe from any thread.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

// True for the formats decodeTexel reads: A8R8G8B8, X8R8G8B8, A8, L8, A8L8, A4R4G4B4, R5G6B5,
// A1R5G5B5, DXT1, DXT3, DXT5.
bool canDecodeTexels(D3DFORMAT format);
// The texel at (x, y) of the level whose first row starts at bits; 0 for any other format.
D3DCOLOR decodeTexel(D3DFORMAT format, const std::uint8_t* bits, UINT pitch, UINT x, UINT y);

}  // namespace d3d9
