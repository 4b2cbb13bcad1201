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
// - kVertexSkinned {id, m, p}: the position p = (x, y, z, 1) and NORMAL 0 (FLOAT3; (0, 0, 0)
//   when absent) are blended over bone palette entries of three float4 rows, bone b's rows at
//   c[p + 3b .. p + 3b + 2] (the engine's 3 x 4 bone matrices, as the scene uploads them; bone
//   0's rows must lie in the file). The influences are BLENDINDICES 0 (read as integers: the
//   value truncated toward zero, so UBYTE4 and SHORTn give their integers, a float form is
//   truncated) and BLENDWEIGHT 0: a FLOATk weight element gives k influences, any other type
//   four; index j pairs with weight j, weights are used as given (not normalised). Without a
//   BLENDWEIGHT element the vertex has one influence, the bone of index 0 (0 without
//   BLENDINDICES), at weight 1. q = sum of w * (dot(p, row0), dot(p, row1), dot(p, row2)), summed
//   from influence 0 up; the normal N (which kVertexLit lights with) the same sum of each row's
//   xyz dotted with the normal, then divided by its length (a zero length stays zero). A
//   negative index, or a bone whose rows lie past c1023, adds nothing. The clip position is
//   (q, 1) times the 4 x 4 matrix in c[m..m+3] (as kVertexTransform); colours and texture
//   coordinates pass on unchanged.
// - kVertexSkinnedDepth {id, m, p}: the clip position as kVertexSkinned; texture coordinate set 1
//   becomes (clip z, clip w, 0, 1), for the depth of skinned shadow casters (as
//   kVertexTransformDepth does for rigid ones).
// - kVertexLit {id, m, p, skin, dir, pos, col, att, amb, diff, fog (or kNoRegister),
//   s (or kNoRegister)}: the world position q and world normal N as kVertexSkinned when skin is
//   1, or from palette entry 0 alone at weight 1 (the blend elements not read: a rigid model)
//   when skin is 0; other values of skin name no program. The clip position is (q, 1) times
//   c[m..m+3]. Register blocks: m and s four registers, pos and att four, col five, the others
//   one. Lights, in the registers the engine's light upload fills for one directional and four
//   point lights:
//   - directional: c[dir].xyz is the direction the light travels; its colour c[col].rgb;
//     D = max(0, -dot(N, normalize(c[dir].xyz))) * c[col].rgb (a zero direction gives 0);
//   - point light i (0..3): position c[pos + i].xyz, colour c[col + 1 + i].rgb, attenuation
//     c[att + i] = (a0, a1, unused, range squared); with L = c[pos + i].xyz - q and
//     d = sqrt(dot(L, L)), it adds c[col + 1 + i].rgb * max(0, dot(N, L / d)) / (a0 + a1 * d)
//     when d > 0, dot(L, L) <= range squared and a0 + a1 * d > 0, otherwise nothing; P is the
//     sum of the four, from light 0 up;
//   - ambient: c[amb].rgb.
//   With k = the input colour 0 (white when absent) times the material colour c[diff] channel by
//   channel: colour 0 = ((c[amb].rgb + D + P) * k.rgb, k.a); colour 1 = (D * k.rgb, fog), the
//   directional share alone (for the shadow), where fog = clamp(clip w * c[fog].x + c[fog].y,
//   0, 1) is the amount of fog (0 for fog kNoRegister; linear in the view depth, which clip w is
//   for a perspective projection). Texture coordinate set 0 passes on; set 1 becomes (q, 1)
//   times the 4 x 4 matrix in c[s..s+3] (the shadow map's texture matrix), or passes on for s
//   kNoRegister.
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
// - kPixelLitTexture {id, s (or kNoRegister), f (or kNoRegister)}: the lit colour v (colour 0
//   as kVertexLit gives it) times sample(s) (or (1, 1, 1, 1) for kNoRegister), channel by
//   channel; then the fog: with a = colour 1's alpha clamped to 0..1, rgb + (c[f].rgb - rgb) * a
//   (c[f] the fog colour, a pixel register; alpha kept; no fog for f kNoRegister).
// - kPixelLitTextureShadow {id, s (or kNoRegister), f (or kNoRegister), m, b}: as
//   kPixelLitTexture, the directional light darkened by the shadow map of sampler m. With
//   (x, y, z, w) texture coordinate set 1 (kVertexLit's shadow coordinates) and w > 0, the point
//   (x / w, y / w) inside 0..1 on both axes (the bounds included) is in shadow when
//   z / w - c[b].x > the red channel of sample(m) there (the caster's depth as kPixelDepthGrey
//   wrote it; c[b].x the bias, a pixel register); a pixel in shadow takes v - colour 1's rgb
//   (the direct light removed, clamped to 0..1) as its lit colour. w <= 0 or a point outside the
//   map is lit. sample(m) reads level 0 with the sampler's magnification filter and address
//   modes.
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
// vertex or pixel program never takes table fog. The lit programs carry their own fog instead:
// kVertexLit's fog amount in colour 1's alpha, applied by the lit pixel programs.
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
constexpr DWORD kVertexSkinned = 0x5A560007u;
constexpr DWORD kVertexLit = 0x5A560008u;
constexpr DWORD kVertexSkinnedDepth = 0x5A560009u;

constexpr DWORD kPixelColor = 0x5A500001u;
constexpr DWORD kPixelTextureColor = 0x5A500002u;
constexpr DWORD kPixelTextureAlphaColor = 0x5A500003u;
constexpr DWORD kPixelCopy = 0x5A500004u;
constexpr DWORD kPixel2D = 0x5A500010u;
constexpr DWORD kPixelBlendRate = 0x5A500011u;
constexpr DWORD kPixelTextureAlphaRate = 0x5A500012u;
constexpr DWORD kPixelDepthGrey = 0x5A500013u;
constexpr DWORD kPixelTapSum = 0x5A500014u;
constexpr DWORD kPixelLitTexture = 0x5A500015u;
constexpr DWORD kPixelLitTextureShadow = 0x5A500016u;

}  // namespace d3d9
