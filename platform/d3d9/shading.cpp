// The vertex and pixel stages of the rasteriser: the fixed-function stages, the program set of
// programs.h and texture sampling.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/d3d9/programs.h"
#include "platform/d3d9/raster.h"
#include "platform/d3d9/raster_setup.h"
#include "platform/d3d9/shading_lit.h"
#include "platform/d3d9/texels.h"

namespace d3d9::raster {

using detail::shadeSampleAt;

namespace {

// Shades one vertex or one pixel per call. With no program set, shadeVertex and shadePixel run the
// fixed-function path; otherwise the program's first word picks a branch and the later words are
// operands, mostly register and sampler numbers. Those operands index arrays without further
// checks, so knowsVertexProgram and knowsPixelProgram must accept the words before a branch uses
// them. Texture reads end in sampleTexture, which picks a level, maps texel indices through the
// address modes and filters the decoded texels. shadeFog is a separate step on a finished colour.
// The state kept between calls is constant: the byte-to-float table built on first use.
constexpr DWORD kShadeFloatRegisters = 1024;
constexpr DWORD kShadeBoolRegisters = 32;

float shadeClamp01(float x) {
    if (!(x > 0.0f)) return 0.0f;  // NaN too
    return x < 1.0f ? x : 1.0f;
}

// ---------------------------------------------------------------------------------------------
// Sampling

// sRGB bytes decoded to linear: c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055)^2.4; and the
// plain bytes, byte / 255.
struct ShadeSrgbTable {
    float value[256];
    float plain[256];
    ShadeSrgbTable() {
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            value[i] = static_cast<float>(linear);
            plain[i] = static_cast<float>(i) / 255.0f;
        }
    }
};

// The table is built on the first call, and the language makes that initialisation happen once
// even when several threads arrive together. Later calls cost a guard check instead of 256 calls
// to pow.
const ShadeSrgbTable& shadeSrgbTable() {
    static const ShadeSrgbTable table;
    return table;
}

// A texel as four floats in 0..1 (r, g, b, a), decoded from sRGB when asked.
void shadeUnpack(D3DCOLOR c, bool srgb, float out[4]) {
    // D3DCOLOR packs alpha in the top byte, then red, green and blue: 0x80FF0000 unpacks to r = 1,
    // g = b = 0 and a = 128 / 255, about 0.502.
    const unsigned r = (c >> 16) & 0xFFu, g = (c >> 8) & 0xFFu, b = c & 0xFFu, a = c >> 24;
    const ShadeSrgbTable& t = shadeSrgbTable();
    const float* table = srgb ? t.value : t.plain;
    out[0] = table[r];
    out[1] = table[g];
    out[2] = table[b];
    // Alpha is a plain fraction and not an sRGB-encoded value, so it takes the plain table even
    // when the colour channels are decoded.
    out[3] = t.plain[a];
}

// A texel index far outside any level keeps its addressing exact enough and never overflows.
constexpr double kShadeIndexLimit = 1073741824.0;  // 2^30

// Floor comes before the cast because a cast truncates towards zero: -0.25 must become texel -1,
// not 0. NaN and the limits are handled first too, since converting an out-of-range double to an
// integer is undefined; an infinity ends at the limit.
std::int64_t shadeFloorIndex(double x) {
    if (!(x == x)) return 0;  // NaN
    x = std::floor(x);
    if (x > kShadeIndexLimit) x = kShadeIndexLimit;
    if (x < -kShadeIndexLimit) x = -kShadeIndexLimit;
    return static_cast<std::int64_t>(x);
}

// Applies an address mode to a texel index along an axis of size n; -1 for the border.
std::int64_t shadeAddress(std::int64_t i, std::int64_t n, DWORD mode) {
    // WRAP and MIRROR divide by n, so n must be above zero; sampleTexture returns before this
    // point for a level with an empty side.
    switch (mode) {
        case D3DTADDRESS_MIRROR: {
            // The pattern repeats every 2n texels, its second half reversed, and edge texels
            // appear twice in a row. With n = 4, index 3 gives 3, index 4 gives 7 - 4 = 3, and
            // index -1 becomes 7 and then 0.
            std::int64_t m = i % (2 * n);
            if (m < 0) m += 2 * n;
            return m < n ? m : 2 * n - 1 - m;
        }
        case D3DTADDRESS_CLAMP:
            return i < 0 ? 0 : (i >= n ? n - 1 : i);
        case D3DTADDRESS_BORDER:
            return i < 0 || i >= n ? -1 : i;
        default: {  // WRAP, and any unknown mode
            // The remainder keeps the sign of i, so negative indices need n added: with n = 4,
            // index -1 leaves -1 and becomes 3, while -4 leaves 0 and stays there.
            std::int64_t m = i % n;
            return m < 0 ? m + n : m;
        }
    }
}

// Borrowed pointers bundled for the fetches of one sampleTexture call; the view owns nothing and
// must not outlive the texture level or the sampler.
struct ShadeLevelView {
    D3DFORMAT format;
    const TextureLevel* level;
    const Sampler* sampler;
    bool srgb;
};

// The texel at index (x, y) before addressing, as floats.
void shadeFetch(const ShadeLevelView& view, std::int64_t x, std::int64_t y, float out[4]) {
    const std::int64_t w = view.level->width, h = view.level->height;
    const std::int64_t ax = shadeAddress(x, w, view.sampler->addressU);
    const std::int64_t ay = shadeAddress(y, h, view.sampler->addressV);
    D3DCOLOR c;
    // Leaving the level on either axis in BORDER mode is enough to select the border colour. It
    // then goes through the same unpacking as a texel, so it is decoded from sRGB when the sampler
    // asks for that.
    if (ax < 0 || ay < 0) {
        c = view.sampler->border;
    } else if (view.format == D3DFMT_A8R8G8B8 || view.format == D3DFMT_X8R8G8B8) {
        // The common formats read in place, as decodeTexel reads them.
        const std::size_t at =
            static_cast<std::size_t>(ay) * view.level->pitch + static_cast<std::size_t>(ax) * 4;
        // memcpy reads the four bytes without assuming that the row is aligned for a DWORD. The X8
        // byte carries no alpha, so the next step forces it to 255, which makes the texel opaque.
        std::memcpy(&c, view.level->bits + at, 4);
        if (view.format == D3DFMT_X8R8G8B8) c |= 0xFF000000u;
    } else {
        c = decodeTexel(view.format, view.level->bits, view.level->pitch, static_cast<UINT>(ax),
                        static_cast<UINT>(ay));
    }
    shadeUnpack(c, view.srgb, out);
}

// The level a sample reads: the nearest to lod when mipmapping, never more detailed than
// maxMipLevel, never past the last level.
UINT shadeChooseLevel(const Sampler& sampler, UINT levelCount, float lod) {
    // levelCount must be at least 1, or this unsigned subtraction wraps; sampleTexture checks it
    // first. With 5 levels and maxMipLevel 1, a lod of 0.4 gives level 1, 2.6 gives level 3 and 9
    // gives level 4.
    const UINT last = levelCount - 1;
    const UINT first = sampler.maxMipLevel < last ? static_cast<UINT>(sampler.maxMipLevel) : last;
    if (sampler.mipFilter == D3DTEXF_NONE) return first;
    if (!(lod > static_cast<float>(first))) return first;  // NaN too
    if (lod >= static_cast<float>(last)) return last;
    // The two tests above have confined lod to the span between first and last, so the rounding
    // cannot meet NaN, an infinity or a negative value. Halves round up here: 2.5 picks level 3.
    const auto nearest = static_cast<UINT>(std::lround(lod));
    return std::clamp(nearest, first, last);
}

// The weight of the upper texel of a linear pair; 0 where the coordinate is not finite.
float shadeUpperWeight(double x) {
    // An infinity minus its own floor is NaN, which would spread into all four channels of the
    // blend. For finite input the weight is the distance above the floor: 2.25 gives 0.25 and
    // -0.25 gives 0.75.
    if (!std::isfinite(x)) return 0.0f;
    return static_cast<float>(x - std::floor(x));
}

bool shadeLinearFilter(DWORD filter) {
    // Anisotropic filtering is approximated by the same four-texel blend as linear; other filter
    // values read the nearest texel.
    return filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC;
}

// ---------------------------------------------------------------------------------------------
// Register files

struct ShadeRegisters {
    // Either file may be null, in which case constants read as zero and flags as false. Register r
    // starts at float 4r, so register 5 covers floats 20 to 23. Nothing here checks r against the
    // file size; that rests on the program having been validated.
    const float* f;
    const BOOL* b;
    void constant(DWORD r, float out[4]) const {
        for (std::size_t k = 0; k < 4; ++k) out[k] = f ? f[std::size_t{r} * 4 + k] : 0.0f;
    }
    bool flag(DWORD r) const { return b && b[r] != 0; }
};

float shadeDot(const float p[4], const float c[4]) {
    return p[0] * c[0] + p[1] * c[1] + p[2] * c[2] + p[3] * c[3];
}

// Written as a subtraction so that a huge first or count cannot wrap around and pass. The left
// test runs first and keeps the subtraction from going below zero. For first = 1022 and count = 4,
// only 2 registers remain, so the range is refused.
bool shadeFloatRange(DWORD first, DWORD count) {
    return first < kShadeFloatRegisters && count <= kShadeFloatRegisters - first;
}

// The full-target quad: position in target units (0..1, y down) moved by c[o], texture
// coordinates of set 0 scaled and offset by c[t].
void shadeScreenQuad(const ShadeRegisters& regs, DWORD o, DWORD t, const VertexInput& in,
                     VertexOutput& out) {
    float offset[4];
    regs.constant(o, offset);
    // Maps 0..1 to clip space -1..1 and flips y, because target units grow downwards and clip
    // space grows upwards. With no offset, (0.25, 0.25) becomes (-0.5, 0.5). The input z and w
    // pass through unchanged.
    out.position[0] = 2.0f * (in.position[0] + offset[0]) - 1.0f;
    out.position[1] = 1.0f - 2.0f * (in.position[1] + offset[1]);
    out.position[2] = in.position[2];
    out.position[3] = in.position[3];
    // Without a rectangle register the texture coordinates stay as shadeVertex copied them from
    // the input.
    if (t == kNoRegister) return;
    float rect[4];
    regs.constant(t, rect);
    out.varyings[kTex0] = in.varyings[kTex0] * rect[0] + rect[2];
    out.varyings[kTex0 + 1] = in.varyings[kTex0 + 1] * rect[1] + rect[3];
}

// ---------------------------------------------------------------------------------------------
// Pixel helpers

// The level-of-detail of a sample from coordinate set `set`, in texels of level 0 per pixel:
// lod = log2(max(sqrt((du/dx * w)^2 + (dv/dx * h)^2), sqrt((du/dy * w)^2 + (dv/dy * h)^2))),
// with w x h level 0's size. No texture (or a zero rate): -infinity, which magnifies.
float shadeLod(const Texture* texture, const PixelInput& in, int set) {
    if (!texture || texture->levelCount == 0) return 0.0f;
    const auto w = static_cast<float>(texture->levels[0].width);
    const auto h = static_cast<float>(texture->levels[0].height);
    const float xu = in.texDx[set][0] * w, xv = in.texDx[set][1] * h;
    const float yu = in.texDy[set][0] * w, yv = in.texDy[set][1] * h;
    const float lx = std::sqrt(xu * xu + xv * xv);
    const float ly = std::sqrt(yu * yu + yv * yv);
    // The rates are scaled by level 0's size, so the result indexes the mip chain directly: a
    // 256-texel axis with du/dx = 1/64 steps 4 texels per pixel, a lod of 2. A rate of zero gives
    // minus infinity, which sampleTexture treats as magnification.
    return std::log2(std::max(lx, ly));
}

// kPixelTapSum (words checked by knowsPixelProgram).
void shadeTapSum(const Shading& shading, const PixelInput& in, const DWORD* words, float color[4]) {
    // Two register files are in play: tap offsets come from the vertex constants, while the
    // weights and the overall scale come from the pixel constants.
    const ShadeRegisters offsets{shading.vertexF, shading.vertexB};
    const ShadeRegisters pixel{shading.pixelF, shading.pixelB};
    const DWORD s = words[1], o = words[2], w = words[3], n = words[4], m = words[5];
    const bool mirror = words[6] != 0;
    // Mirroring takes the centre plus a tap on both sides for each offset, so n = 3 makes 7 taps;
    // without it there are n taps and no implied centre.
    const DWORD taps = mirror ? 2 * n + 1 : n;
    // One lod, taken from the undisplaced coordinates, serves every tap, so they all read the same
    // mip level.
    const float lod = shadeLod(shading.textures[s], in, 0);
    const float u = in.varyings[kTex0], v = in.varyings[kTex0 + 1];
    float scale = 1.0f;
    if (m != kNoRegister) {
        float c[4];
        pixel.constant(m, c);
        scale = c[0];
    }
    for (int k = 0; k < 4; ++k) color[k] = 0.0f;
    auto add = [&](float du, float dv, DWORD weightIndex) {
        float weight[4];
        // With no weight registers the taps are averaged evenly. With them, each weight is a full
        // register applied per channel; in mirrored mode register w belongs to the centre and w +
        // 1 + i to both taps of pair i. The sum is not clamped afterwards.
        if (w == kNoRegister)
            for (float& x : weight) x = 1.0f / static_cast<float>(taps);
        else
            pixel.constant(w + weightIndex, weight);
        for (float& x : weight) x *= scale;
        float t[4];
        sampleTexture(shading.textures[s], shading.samplers[s], u + du, v + dv, lod, t);
        for (int k = 0; k < 4; ++k) color[k] += t[k] * weight[k];
    };
    if (mirror) add(0.0f, 0.0f, 0);
    for (DWORD i = 0; i < n; ++i) {
        float pair[4];
        // Two offsets share a register, the first in components 0 and 1 and the second in 2 and 3.
        // Tap 3 therefore reads register o + 1, components 2 and 3, and n taps need (n + 1) / 2
        // registers, the count knowsPixelProgram checks.
        offsets.constant(o + i / 2, pair);
        const float du = pair[(i % 2) * 2], dv = pair[(i % 2) * 2 + 1];
        if (mirror) {
            add(du, dv, 1 + i);
            add(-du, -dv, 1 + i);
        } else {
            add(du, dv, i);
        }
    }
}

void shadeColorFrom(const float* varyings, float out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = shadeClamp01(varyings[k]);
}

void shadeColorFrom(D3DCOLOR c, float out[4]) { shadeUnpack(c, false, out); }

// ---------------------------------------------------------------------------------------------
// Fixed-function pixel stage

struct ShadeStageInputs {
    // Sources a texture stage can select from. diffuse, specular and factor hold for the whole
    // pixel, whereas current carries the result from stage to stage and texture is refilled for
    // each stage that runs.
    float diffuse[4];
    float specular[4];
    float factor[4];
    float current[4];
    float texture[4];
};

void shadeArgument(const ShadeStageInputs& in, DWORD arg, float out[4]) {
    const float* src;
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            src = in.diffuse;
            break;
        case D3DTA_CURRENT:
            src = in.current;
            break;
        case D3DTA_TEXTURE:
            src = in.texture;
            break;
        case D3DTA_TFACTOR:
            src = in.factor;
            break;
        case D3DTA_SPECULAR:
            src = in.specular;
            break;
        // Argument sources not handled above read as zero, which the complement modifier below
        // turns into one.
        default:
            src = kZero;
            break;
    }
    for (int k = 0; k < 4; ++k) out[k] = src[k];
    // The modifiers combine: with alpha 0.25, replication puts 0.25 in the three colour channels
    // and the complement then makes all four channels 0.75.
    if (arg & D3DTA_ALPHAREPLICATE)
        for (int k = 0; k < 3; ++k) out[k] = out[3];
    if (arg & D3DTA_COMPLEMENT)
        for (int k = 0; k < 4; ++k) out[k] = 1.0f - out[k];
}

// One operation on one channel (w: LERP's weight, the stage's argument 0); false for DISABLE and
// operations not modelled.
bool shadeOperate(DWORD op, float a, float b, float diffuseAlpha, float textureAlpha, float& out,
                  float w = 0.0f) {
    // On a false return out is left untouched, and shadeFixedPixel relies on that to keep the
    // current value of a channel whose operation does not run.
    switch (op) {
        case D3DTOP_SELECTARG1:
            out = a;
            break;
        case D3DTOP_SELECTARG2:
            out = b;
            break;
        case D3DTOP_MODULATE:
            out = a * b;
            break;
        case D3DTOP_MODULATE2X:
            out = a * b * 2.0f;
            break;
        case D3DTOP_MODULATE4X:
            out = a * b * 4.0f;
            break;
        case D3DTOP_ADD:
            out = a + b;
            break;
        case D3DTOP_ADDSIGNED:
            out = a + b - 0.5f;
            break;
        case D3DTOP_SUBTRACT:
            out = a - b;
            break;
        case D3DTOP_BLENDDIFFUSEALPHA:
            out = a * diffuseAlpha + b * (1.0f - diffuseAlpha);
            break;
        case D3DTOP_BLENDTEXTUREALPHA:
            out = a * textureAlpha + b * (1.0f - textureAlpha);
            break;
        case D3DTOP_LERP:
            out = w * a + (1.0f - w) * b;
            break;
        default:
            return false;
    }
    // Clamping happens after each operation, not at the end of the stages, so later stages never
    // see overbright or negative values: MODULATE2X of 0.8 and 0.9 gives 1.44 and is stored as 1.
    out = shadeClamp01(out);
    return true;
}

// Must cover every way shadeOperate can read the texture, or the stage would work on zeros instead
// of a sample. BLENDTEXTUREALPHA uses the texture's alpha even if neither argument names the
// texture, and argument 0 matters for LERP alone.
bool shadeStageUsesTexture(const Stage& stage) {
    const auto uses = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    const bool lerp0 = (stage.colorOp == D3DTOP_LERP && uses(stage.colorArg0)) ||
                       (stage.alphaOp == D3DTOP_LERP && uses(stage.alphaArg0));
    return uses(stage.colorArg1) || uses(stage.colorArg2) || uses(stage.alphaArg1) ||
           uses(stage.alphaArg2) || lerp0 || stage.colorOp == D3DTOP_BLENDTEXTUREALPHA ||
           stage.alphaOp == D3DTOP_BLENDTEXTUREALPHA;
}

void shadeFixedPixel(const Shading& shading, const PixelInput& in, float color[4]) {
    ShadeStageInputs s{};
    shadeColorFrom(in.varyings + kColor0, s.diffuse);
    shadeColorFrom(in.varyings + kColor1, s.specular);
    shadeColorFrom(shading.textureFactor, s.factor);
    // The first stage has no predecessor, so its CURRENT argument reads the diffuse colour; if
    // stage 0 is disabled, that colour is the pixel's result.
    for (int k = 0; k < 4; ++k) s.current[k] = s.diffuse[k];
    for (UINT i = 0; i < kStages; ++i) {
        const Stage& stage = shading.stages[i];
        float probe = 0.0f;  // a colour operation not modelled ends the stages as DISABLE does
        // The probe runs the operation on zeros just for its return value. Breaking here also
        // skips the stage's alpha operation, whatever it is.
        if (!shadeOperate(stage.colorOp, 0.0f, 0.0f, 0.0f, 0.0f, probe)) break;
        if (shadeStageUsesTexture(stage))
            shadeSampleAt(shading, in, i, stage.texCoordIndex & 0xFFFFu, s.texture);
        else
            for (float& t : s.texture) t = 0.0f;
        float c1[4], c2[4], a1[4], a2[4];
        shadeArgument(s, stage.colorArg1, c1);
        shadeArgument(s, stage.colorArg2, c2);
        shadeArgument(s, stage.alphaArg1, a1);
        shadeArgument(s, stage.alphaArg2, a2);
        // Argument 0 (LERP's weight) is read only for LERP: this loop runs for every pixel.
        float c0[4] = {0.0f, 0.0f, 0.0f, 0.0f}, a0[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (stage.colorOp == D3DTOP_LERP) shadeArgument(s, stage.colorArg0, c0);
        if (stage.alphaOp == D3DTOP_LERP) shadeArgument(s, stage.alphaArg0, a0);
        // An alpha operation not run (DISABLE among them) leaves the current alpha.
        float next[4] = {s.current[0], s.current[1], s.current[2], s.current[3]};
        for (int k = 0; k < 3; ++k)
            shadeOperate(stage.colorOp, c1[k], c2[k], s.diffuse[3], s.texture[3], next[k], c0[k]);
        shadeOperate(stage.alphaOp, a1[3], a2[3], s.diffuse[3], s.texture[3], next[3], a0[3]);
        for (int k = 0; k < 4; ++k) s.current[k] = next[k];
    }
    for (int k = 0; k < 4; ++k) color[k] = s.current[k];
}

// kVertexInstancedMesh (words checked by knowsVertexProgram).
void shadeInstancedMesh(const ShadeRegisters& regs, DWORD m, const VertexInput& in,
                        VertexOutput& out) {
    // The input w is ignored and taken as 1, so the fourth component of each instance row acts as
    // a translation. The three rows give the placed position q, which the four registers from m
    // then take to clip space.
    const float p[4] = {in.position[0], in.position[1], in.position[2], 1.0f};
    float q[4];
    for (int k = 0; k < 3; ++k) q[k] = shadeDot(p, in.instance[kInstanceBlendWeight + k]);
    q[3] = 1.0f;
    for (DWORD k = 0; k < 4; ++k) {
        float c[4];
        regs.constant(m + k, c);
        out.position[k] = shadeDot(q, c);
    }
    // The record's words as unsigned 16-bit values (SHORT4 reads them signed).
    const auto word = [](float x) { return static_cast<unsigned>(static_cast<int>(x)) & 0xFFFFu; };
    // Only the low byte of each word is colour: 384 is 0x180, whose low byte 128 gives about
    // 0.502.
    for (int k = 0; k < 4; ++k)
        out.varyings[kColor0 + k] =
            static_cast<float>(word(in.varyings[kColor1 + k]) & 0xFFu) / 255.0f;
    for (int k = 0; k < 4; ++k) out.varyings[kColor1 + k] = 0.0f;
    const float* rect = in.instance[kInstanceTex3];
    const float u = in.varyings[kTex0], v = in.varyings[kTex0 + 1];
    // Offset and size are in units of 1/4096 of the texture: offset 1024, size 512 and u = 0.5
    // give (1024 + 256) / 4096 = 0.3125.
    out.varyings[kTex0] =
        (static_cast<float>(word(rect[0])) + u * static_cast<float>(word(rect[2]))) / 4096.0f;
    out.varyings[kTex0 + 1] =
        (static_cast<float>(word(rect[1])) + v * static_cast<float>(word(rect[3]))) / 4096.0f;
}

}  // namespace

const float* detail::rasterSrgbToLinear() { return shadeSrgbTable().value; }

void detail::shadeSampleAt(const Shading& shading, const PixelInput& in, DWORD s, DWORD set,
                           float out[4]) {
    const Texture* texture = shading.textures[s];
    float u = 0.0f, v = 0.0f, lod = 0.0f;
    // Two coordinate sets are carried per pixel. A higher set number samples at (0, 0) with lod 0
    // rather than reading past the varyings.
    if (set < 2) {
        const int base = set == 0 ? kTex0 : kTex1;
        u = in.varyings[base];
        v = in.varyings[base + 1];
        lod = shadeLod(texture, in, static_cast<int>(set));
    }
    sampleTexture(texture, shading.samplers[s], u, v, lod, out);
}

void shadeFog(const Fog& fog, float d, float color[4]) {
    if (!fog.active()) return;
    float f;
    if (fog.tableMode == D3DFOG_EXP) {
        f = std::exp(-(fog.density * d));
    } else if (fog.tableMode == D3DFOG_EXP2) {
        const float x = fog.density * d;
        f = std::exp(-(x * x));
    } else {  // linear; an empty range fogs from its end on
        const float range = fog.end - fog.start;
        // f is the share of the pixel's own colour that is kept. With start 10 and end 50, d = 20
        // keeps 30 / 40 = 0.75. The zero test avoids a division by zero, and the clamp below
        // handles distances outside the range.
        f = range != 0.0f ? (fog.end - d) / range : (d < fog.end ? 1.0f : 0.0f);
    }
    f = shadeClamp01(f);
    float c[4];
    shadeUnpack(fog.color, false, c);
    // Fog replaces colour only; alpha keeps its value for whatever uses it next.
    for (int k = 0; k < 3; ++k) color[k] = f * color[k] + (1.0f - f) * c[k];
}

// ---------------------------------------------------------------------------------------------

void sampleTexture(const Texture* texture, const Sampler& sampler, float u, float v, float lod,
                   float out[4]) {
    // Opaque black is written first so that the early returns for a missing, undecodable or empty
    // texture leave a defined result.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    if (!texture || texture->levelCount == 0 || !canDecodeTexels(texture->format)) return;
    // The cap keeps the chosen index within the first kMaxLevels entries of levels.
    const UINT levelCount = std::min(texture->levelCount, kMaxLevels);
    const UINT index = shadeChooseLevel(sampler, levelCount, lod);
    const TextureLevel& level = texture->levels[index];
    if (!level.bits || level.width == 0 || level.height == 0) return;
    const ShadeLevelView view{texture->format, &level, &sampler, sampler.srgb != 0};
    const DWORD filter = lod <= 0.0f ? sampler.magFilter : sampler.minFilter;
    const double x = static_cast<double>(u) * level.width;
    const double y = static_cast<double>(v) * level.height;
    if (!shadeLinearFilter(filter)) {
        shadeFetch(view, shadeFloorIndex(x), shadeFloorIndex(y), out);
        return;
    }
    // Bilinear between the four texel centres around (x, y); centres sit at i + 0.5.
    const double fx = x - 0.5, fy = y - 0.5;
    // For width 4 and u = 0.5, x is 2 and fx is 1.5, so texels 1 and 2 are blended with weight 0.5
    // each.
    const std::int64_t x0 = shadeFloorIndex(fx), y0 = shadeFloorIndex(fy);
    const float wx = shadeUpperWeight(fx), wy = shadeUpperWeight(fy);
    float t00[4], t10[4], t01[4], t11[4];
    // Each neighbour is addressed on its own, so the blend follows the address mode across an
    // edge: at u = 0, x0 is -1, which WRAP turns into the last column and CLAMP into column 0.
    shadeFetch(view, x0, y0, t00);
    shadeFetch(view, x0 + 1, y0, t10);
    shadeFetch(view, x0, y0 + 1, t01);
    shadeFetch(view, x0 + 1, y0 + 1, t11);
    for (int k = 0; k < 4; ++k) {
        const float top = t00[k] * (1.0f - wx) + t10[k] * wx;
        const float bottom = t01[k] * (1.0f - wx) + t11[k] * wx;
        out[k] = top * (1.0f - wy) + bottom * wy;
    }
}

// The word count must match exactly and every register range must fit the file, because
// shadeVertex reads operands without checking again.
bool knowsVertexProgram(const DWORD* words, std::size_t count) {
    if (!words || count == 0) return false;
    if ((words[0] == kVertexTransform || words[0] == kVertexTransformDepth) && count == 3) {
        const DWORD m = words[1], w = words[2];
        return shadeFloatRange(m, 4) && (w == kNoRegister || shadeFloatRange(w, 3));
    }
    if (words[0] == kVertexTransformScroll && count == 4) {
        const DWORD m = words[1], w = words[2], t = words[3];
        return shadeFloatRange(m, 4) && (w == kNoRegister || shadeFloatRange(w, 3)) &&
               shadeFloatRange(t, 1);
    }
    if (words[0] == kVertexInstancedMesh && count == 2) return shadeFloatRange(words[1], 4);
    if (words[0] == kVertexScreenQuad && count == 3) {
        const DWORD o = words[1], t = words[2];
        return shadeFloatRange(o, 1) && (t == kNoRegister || shadeFloatRange(t, 1));
    }
    if (words[0] == kVertexPassThrough) return count == 1;
    return detail::shadeKnowsLitVertex(words, count);
}

bool knowsStageOperation(DWORD op) {
    float probe = 0.0f;
    // DISABLE is accepted by name, since shadeOperate reports it as false just like an operation
    // it does not model.
    return op == D3DTOP_DISABLE || shadeOperate(op, 0.0f, 0.0f, 0.0f, 0.0f, probe);
}

bool knowsPixelProgram(const DWORD* words, std::size_t count) {
    if (!words || count == 0) return false;
    switch (words[0]) {
        case kPixelColor:
            return count == 1;
        case kPixelTextureColor:
        case kPixelTextureAlphaColor:
        case kPixelCopy:
            return count == 2 && words[1] < kSamplers;
        case kPixel2D:
            return count == 5 && words[1] < kShadeFloatRegisters &&
                   words[2] < kShadeBoolRegisters && words[3] < kShadeBoolRegisters &&
                   (words[4] < kSamplers || words[4] == kNoRegister);
        case kPixelTextureAlphaRate:
            return count == 3 && words[1] < kSamplers && words[2] < kShadeFloatRegisters;
        case kPixelBlendRate:
            return count == 4 && words[1] < kShadeFloatRegisters &&
                   words[2] < kShadeFloatRegisters && words[3] < kShadeFloatRegisters;
        case kPixelDepthGrey:
            return count == 2 && (words[1] < kSamplers || words[1] == kNoRegister);
        case kPixelTapSum: {
            if (count != 7 || words[1] >= kSamplers || words[6] > 1) return false;
            const DWORD n = words[4], mirror = words[6];
            // Bounding n first keeps the n + 1 sums below from wrapping. Mirrored programs stop at
            // 7 offsets, which is 15 taps, and others at 16. For example, n = 5 with mirroring
            // needs 3 offset registers and 6 weight registers.
            if (n == 0 || n > (mirror ? 7u : 16u)) return false;
            const DWORD weights = mirror ? n + 1 : n;
            return shadeFloatRange(words[2], (n + 1) / 2) &&
                   (words[3] == kNoRegister || shadeFloatRange(words[3], weights)) &&
                   (words[5] == kNoRegister || words[5] < kShadeFloatRegisters);
        }
        case kPixelLitTexture:
        case kPixelLitTextureShadow:
            return detail::shadeKnowsLitPixel(words, count);
        default:
            return false;
    }
}

void shadeVertex(const Shading& shading, const VertexInput& in, VertexOutput& out) {
    // Everything is passed through first, so the branches below write just the varyings they
    // change.
    for (int k = 0; k < kVaryings; ++k) out.varyings[k] = in.varyings[k];
    out.viewDepth = 0.0f;
    if (!shading.vertexProgram) {
        // Row vector times world, view and projection in turn.
        float p[4] = {in.position[0], in.position[1], in.position[2], in.position[3]};
        const D3DMATRIX* chain[3] = {&shading.world, &shading.view, &shading.projection};
        for (const D3DMATRIX* m : chain) {
            float r[4];
            for (int j = 0; j < 4; ++j)
                r[j] =
                    p[0] * m->m[0][j] + p[1] * m->m[1][j] + p[2] * m->m[2][j] + p[3] * m->m[3][j];
            for (int j = 0; j < 4; ++j) p[j] = r[j];
            // View-space z must be taken at this point in the chain, before the projection
            // overwrites p. Vertex programs leave viewDepth at 0.
            if (m == &shading.view) out.viewDepth = p[2];
        }
        for (int j = 0; j < 4; ++j) out.position[j] = p[j];
        return;
    }
    for (float& c : out.position) c = 0.0f;
    const DWORD* words = shading.vertexProgram;
    // A program that fails the check leaves the position at (0, 0, 0, 0), with the varyings as
    // copied from the input.
    if (!knowsVertexProgram(words, shading.vertexProgramWords)) return;
    const ShadeRegisters regs{shading.vertexF, shading.vertexB};
    if (words[0] == kVertexScreenQuad) {
        shadeScreenQuad(regs, words[1], words[2], in, out);
        return;
    }
    if (words[0] == kVertexPassThrough) {
        for (int k = 0; k < 4; ++k) out.position[k] = in.position[k];
        return;
    }
    if (words[0] == kVertexInstancedMesh) {
        shadeInstancedMesh(regs, words[1], in, out);
        return;
    }
    if (words[0] == kVertexSkinned || words[0] == kVertexSkinnedDepth || words[0] == kVertexLit) {
        detail::shadeLitVertex(shading, in, out);
        return;
    }
    // kVertexTransform, kVertexTransformDepth and kVertexTransformScroll.
    const DWORD m = words[1], w = words[2];
    float p[4] = {in.position[0], in.position[1], in.position[2], in.position[3]};
    // The optional registers from w hold three rows that place the vertex first, with w reset to
    // 1. Without them the input position, including its own w, goes straight to the matrix at m.
    if (w != kNoRegister) {
        float q[4];
        for (DWORD k = 0; k < 3; ++k) {
            float c[4];
            regs.constant(w + k, c);
            q[k] = shadeDot(p, c);
        }
        q[3] = 1.0f;
        for (int k = 0; k < 4; ++k) p[k] = q[k];
    }
    for (DWORD k = 0; k < 4; ++k) {
        float c[4];
        regs.constant(m + k, c);
        out.position[k] = shadeDot(p, c);
    }
    if (words[0] == kVertexTransformScroll) {
        float c[4];
        regs.constant(words[3], c);
        out.varyings[kTex0] += c[0];
        out.varyings[kTex0 + 1] += c[1];
    }
    if (words[0] == kVertexTransformDepth) {
        // z and w travel separately so that the division happens per pixel, as kPixelDepthGrey
        // does from these same two varyings.
        out.varyings[kTex1] = out.position[2];
        out.varyings[kTex1 + 1] = out.position[3];
        out.varyings[kTex1 + 2] = 0.0f;
        out.varyings[kTex1 + 3] = 1.0f;
    }
}

bool shadePixel(const Shading& shading, const PixelInput& in, float color[4]) {
    if (!shading.pixelProgram) {
        shadeFixedPixel(shading, in, color);
        return true;
    }
    const DWORD* words = shading.pixelProgram;
    // A refused program returns false with color unwritten, so the caller must test the result
    // before using it.
    if (!knowsPixelProgram(words, shading.pixelProgramWords)) return false;
    const ShadeRegisters regs{shading.pixelF, shading.pixelB};
    float v[4];
    shadeColorFrom(in.varyings + kColor0, v);
    switch (words[0]) {
        case kPixelColor:
            for (int k = 0; k < 4; ++k) color[k] = v[k];
            return true;
        case kPixelTextureColor: {
            float t[4];
            shadeSampleAt(shading, in, words[1], 0, t);
            for (int k = 0; k < 4; ++k) color[k] = t[k] * v[k];
            return true;
        }
        case kPixelTextureAlphaColor: {
            float t[4];
            shadeSampleAt(shading, in, words[1], 0, t);
            for (int k = 0; k < 3; ++k) color[k] = v[k];
            color[3] = t[3] * v[3];
            return true;
        }
        case kPixelCopy:
            shadeSampleAt(shading, in, words[1], 0, color);
            return true;
        case kPixel2D: {
            float material[4], t[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            regs.constant(words[1], material);
            if (regs.flag(words[3]))
                for (float& c : v) c = 1.0f;
            if (words[4] != kNoRegister) shadeSampleAt(shading, in, words[4], 0, t);
            // This follows the sampling, which would otherwise overwrite the white. The flag
            // whitens the texture's colour but keeps its alpha, while the flag in words[3] whitens
            // the vertex colour, alpha included.
            if (regs.flag(words[2]))
                for (int k = 0; k < 3; ++k) t[k] = 1.0f;
            for (int k = 0; k < 4; ++k) color[k] = t[k] * v[k] * material[k];
            return true;
        }
        case kPixelTextureAlphaRate: {
            float t[4], rate[4];
            shadeSampleAt(shading, in, words[1], 0, t);
            regs.constant(words[2], rate);
            for (int k = 0; k < 4; ++k) color[k] = t[k] * v[k];
            // Just the first component of the rate register counts, and it scales alpha alone. A
            // rate above 1 can overshoot, so 0.8 * 1.5 = 1.2 is clamped to 1.
            color[3] = shadeClamp01(color[3] * rate[0]);
            return true;
        }
        case kPixelBlendRate: {
            float from[4], to[4], rate[4];
            regs.constant(words[1], from);
            regs.constant(words[2], to);
            regs.constant(words[3], rate);
            for (int k = 0; k < 4; ++k)
                color[k] = shadeClamp01(from[k] + (to[k] - from[k]) * rate[0]);
            return true;
        }
        case kPixelDepthGrey: {
            const float z = in.varyings[kTex1], w = in.varyings[kTex1 + 1];
            // A w of zero gives depth 0 instead of a division by zero, and the clamp limits the
            // grey to 0..1.
            const float d = shadeClamp01(w != 0.0f ? z / w : 0.0f);
            float t[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            if (words[1] != kNoRegister) shadeSampleAt(shading, in, words[1], 0, t);
            color[0] = color[1] = color[2] = d;
            color[3] = t[3];
            return true;
        }
        case kPixelTapSum:
            shadeTapSum(shading, in, words, color);
            return true;
        case kPixelLitTexture:
        case kPixelLitTextureShadow:
            detail::shadeLitPixel(shading, in, color);
            return true;
        default:
            return false;
    }
}

}  // namespace d3d9::raster
