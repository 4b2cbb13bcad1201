// The shader programs the Direct3D 9 stand-in runs. A code blob's program words are opaque to the
// device; the rasteriser gives them meaning through this fixed set, named by the first program
// word, with the words after it as the program's parameters. A shader whose first word names no
// program here (or whose parameters are out of range: a register past its file, a sampler past
// 15) draws nothing. Programs read the device's register files as the constant setters and the
// constant tables left them. Shader files written by the project and by the writers in testing/
// use these numbers. A program has exactly the words listed; registers are c0..c1023 and
// b0..b31, and only the parameters marked so may be kNoRegister.
//
// Vertex programs (inputs and outputs as in raster.h; colours and texture coordinates pass on
// unchanged unless stated):
// - kVertexTransform {id, m, w (or kNoRegister)}: p = the input position; when w is not
//   kNoRegister, p = (dot(p, c[w]), dot(p, c[w + 1]), dot(p, c[w + 2]), 1) (a 3 x 4 world
//   palette entry);
//   then the clip position is (dot(p, c[m]), dot(p, c[m + 1]), dot(p, c[m + 2]),
//   dot(p, c[m + 3])) - a row vector times a 4 x 4 matrix whose columns sit in c[m..m+3], as a
//   column-major matrix constant is stored.
// - kVertexScreenQuad {id, o, t (or kNoRegister)}: a quad over the whole target. The input
//   position's x and y run from 0 to 1 across the target (y downwards) and are moved by
//   c[o].xy in the same units (a half-pixel shift is (-0.5 / width, -0.5 / height)); the clip
//   position is (2 * (x + c[o].x) - 1, 1 - 2 * (y + c[o].y), z, w) with the input's z and w.
//   Texture coordinate set 0 becomes (u * c[t].x + c[t].z, v * c[t].y + c[t].w) (a scale and an
//   offset); with t kNoRegister it passes on unchanged.
// - kVertexPassThrough {id}: the clip position is the input position.
// - kVertexTransformDepth {id, m, w (or kNoRegister)}: the clip position as kVertexTransform;
//   texture coordinate set 1 becomes (clip z, clip w, 0, 1), for the depth of shadow casters.
// - kVertexTransformScroll {id, m, w (or kNoRegister), s}: the clip position as
//   kVertexTransform; texture coordinate set 0 becomes (u + c[s].x, v + c[s].y), its w and q
//   unchanged (a scrolled texture: stage 0's half of a translation register).
// - kVertexInstancedMesh {id, m}: one instance of a mesh. Stream 0 gives the mesh position
//   p = (x, y, z, 1) (FLOAT3 or FLOAT4, w ignored) and TEXCOORD 0 (u, v); the instance record
//   (64 bytes on its own stream) gives BLENDWEIGHT 0, BLENDINDICES 0 and BINORMAL 0 (FLOAT4 at
//   0, 16, 32: rows 0, 1, 2 of a 3 x 4 placement), COLOR 1 (SHORT4 at 48: the words
//   (a << 8 | red), (b << 8 | green), (c << 8 | blue), (d << 8 | alpha)) and TEXCOORD 3 (SHORT4
//   at 56: uMin, vMin, width, height of the texture rectangle in 4096ths). The placed position
//   q = (dot(row0, p), dot(row1, p), dot(row2, p), 1) times the 4 x 4 matrix in c[m..m+3] (as
//   kVertexTransform) is the clip position; colour 0 = the words' low bytes / 255 (r, g, b, a);
//   colour 1 = 0; texture coordinate set 0 = ((uMin + u * width) / 4096,
//   (vMin + v * height) / 4096), its w and q unchanged. The words are read as unsigned.
//
// Pixel programs (v = interpolated colour 0 clamped to 0..1, t = texture coordinate set 0,
// sample(s) the texture of sampler s at t, with its sampler states and the level of detail of t):
// - kPixelColor {id}: v.
// - kPixelCopy {id, s}: sample(s), colour and alpha as the texture gives them.
// - kPixelTextureColor {id, s}: sample(s) * v.
// - kPixelTextureAlphaColor {id, s}: (v.rgb, sample(s).a * v.a).
// - kPixel2D {id, c, mask, ignore, s (or kNoRegister)}: the 2D primitives' program. vc = v, or
//   (1, 1, 1, 1) when bool register b[ignore] is set; tx = sample(s), or (1, 1, 1, 1) when s is
//   kNoRegister; when b[mask] is set the texture gives only its alpha (tx.rgb = 1), so that a
//   silhouette or an outline takes the material colour; the colour is tx * vc * c[c].
// - kPixelTextureAlphaRate {id, s, r}: sample(s) * v, its alpha then multiplied by c[r].x and
//   clamped to 0..1 (a textured quad faded by a rate).
// - kPixelBlendRate {id, s, e, r}: c[s] + (c[e] - c[s]) * c[r].x on all four channels, clamped
//   to 0..1 (a blend from a start colour to an end colour by a rate).
// - kPixelDepthGrey {id, s (or kNoRegister)}: d = u / v of texture coordinate set 1 (the clip
//   z and w kVertexTransformDepth hands on; 0 when v is 0), clamped to 0..1; the colour is
//   (d, d, d, 1), or (d, d, d, sample(s).a) for a sampler, so that the alpha test can cut an
//   alpha-tested caster out of the shadow map.
// - kPixelTapSum {id, s, o, w (or kNoRegister), n, m (or kNoRegister), mirror}: a filter of
//   weighted taps of sampler s about t. The tap offsets are read from the VERTEX float file, two
//   per register from c[o] (xy, then zw), as a sampling vertex shader's offset registers hold
//   them (on a full-target quad moving the coordinates per pixel equals moving them per
//   vertex). mirror 0: n taps (1..16), tap i at t + offset i with weight c[w + i];
//   mirror 1: a centre tap with weight c[w] and n pairs (1..7) at t + offset i and t - offset i,
//   each of the pair with weight c[w + 1 + i]. Weights are pixel float registers and multiply
//   the four channels one by one; w kNoRegister weighs every tap equally (1 / the tap count).
//   Unless m is kNoRegister, every weight is first multiplied by c[m].x (pixel file). The sum is
//   not clamped. One tap at offset (0, 0) is drawn as fast as the 2D program.
//
// The fixed-function pixel stage (no pixel shader bound) runs the texture stages from 0 until
// the first whose colour operation is D3DTOP_DISABLE (stage 0 disabled: the diffuse colour).
// Arguments: DIFFUSE (colour 0), CURRENT (the previous stage's result; diffuse at stage 0),
// TEXTURE (the stage's sampler at its texture coordinate set), TFACTOR, SPECULAR (colour 1);
// COMPLEMENT gives 1 - x, ALPHAREPLICATE the alpha in every channel. Operations: SELECTARG1,
// SELECTARG2, MODULATE, MODULATE2X, MODULATE4X, ADD, ADDSIGNED (a + b - 0.5), SUBTRACT,
// BLENDDIFFUSEALPHA, BLENDTEXTUREALPHA, LERP (arg0 * arg1 + (1 - arg0) * arg2 per channel, arg0
// from COLORARG0 or ALPHAARG0, CURRENT by default); each result is clamped to 0..1. An alpha
// operation of DISABLE passes the current alpha on. The device skips a draw whose running stages
// name an operation not listed (d3d9_device.h); handed to the rasteriser directly, an unlisted
// alpha operation passes the current alpha on and an unlisted colour operation acts as
// DISABLE. Stage i samples with sampler i at the coordinate set of its TEXCOORDINDEX (sets past 1
// read (0, 0)); with no texture bound TEXTURE reads (0, 0, 0, 1), as sampling does. Arguments
// not listed read (0, 0, 0, 0). Diffuse and specular are clamped to 0..1. Table fog (raster.h)
// applies only to draws with neither program: programs have no view depth, so a draw with a
// vertex or pixel program is never fogged.
//
// Level of detail (programs and stages alike), from the pixel's coordinate rates and level 0's
// w x h: lod = log2(max(|(du/dx * w, dv/dx * h)|, |(du/dy * w, dv/dy * h)|)), Euclidean lengths.
// Sampling decodes sRGB per texel before filtering; the border colour counts as a texel.
#pragma once

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

constexpr DWORD kNoRegister = 0xFFFFFFFFu;

constexpr DWORD kVertexTransform = 0x5A560001u;
constexpr DWORD kVertexScreenQuad = 0x5A560002u;
constexpr DWORD kVertexPassThrough = 0x5A560003u;
constexpr DWORD kVertexTransformDepth = 0x5A560004u;
constexpr DWORD kVertexTransformScroll = 0x5A560005u;
constexpr DWORD kVertexInstancedMesh = 0x5A560006u;

constexpr DWORD kPixelColor = 0x5A500001u;
constexpr DWORD kPixelTextureColor = 0x5A500002u;
constexpr DWORD kPixelTextureAlphaColor = 0x5A500003u;
constexpr DWORD kPixelCopy = 0x5A500004u;
constexpr DWORD kPixel2D = 0x5A500010u;
constexpr DWORD kPixelBlendRate = 0x5A500011u;
constexpr DWORD kPixelTextureAlphaRate = 0x5A500012u;
constexpr DWORD kPixelDepthGrey = 0x5A500013u;
constexpr DWORD kPixelTapSum = 0x5A500014u;

}  // namespace d3d9
