// The rasteriser's back: render-state decoding, coverage of set-up primitives and the per-pixel
// tests, blending and writes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9/raster_span.h"

namespace d3d9::raster::detail {

namespace {

// An unknown stencil operation acts as KEEP.
inline std::uint32_t rasterStencilOp(DWORD op, std::uint32_t s, std::uint32_t ref) {
    // s is expected in 0..255. The saturating forms stop at the ends while INCR and DECR wrap: 255
    // goes to 0, and 0 goes to 255 through the mask.
    switch (op) {
        case D3DSTENCILOP_ZERO:
            return 0;
        case D3DSTENCILOP_REPLACE:
            return ref & 0xFF;
        case D3DSTENCILOP_INCRSAT:
            return s < 255 ? s + 1 : 255;
        case D3DSTENCILOP_DECRSAT:
            return s > 0 ? s - 1 : 0;
        case D3DSTENCILOP_INVERT:
            return ~s & 0xFF;
        case D3DSTENCILOP_INCR:
            return (s + 1) & 0xFF;
        case D3DSTENCILOP_DECR:
            return (s - 1) & 0xFF;
        default:
            return s;
    }
}

// Clamps to 0..1; NaN gives 0.
inline float rasterClamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
// Rounds to nearest and needs v already in 0..1, since nothing here limits the cast. For 0.5 the
// sum is 128.0, giving 128.
inline std::uint8_t rasterToByte(float v) { return static_cast<std::uint8_t>(v * 255.0f + 0.5f); }

// Linear to sRGB: a straight segment near black, then a power curve. Callers clamp first, so the
// power never sees a negative base. As an example, 0.5 encodes to about 0.735, which is stored as
// 188.
inline float rasterSrgbEncode(float c) {
    if (c <= 0.0031308f) return c * 12.92f;
    return static_cast<float>(1.055 * std::pow(static_cast<double>(c), 1.0 / 2.4) - 0.055);
}

// A blend factor for channel ch (3: alpha); an unknown factor gives fallback (ONE for the
// source, ZERO for the destination, as the defaults).
inline float rasterFactor(DWORD f, int ch, const float s[4], const float d[4], float fallback) {
    // s and d are in r, g, b, a order. With ch 3 the colour factors read alpha without a special
    // case, because s[ch] is then s[3]; only SRCALPHASAT has to treat alpha separately.
    switch (f) {
        case D3DBLEND_ZERO:
            return 0.0f;
        case D3DBLEND_ONE:
            return 1.0f;
        case D3DBLEND_SRCCOLOR:
            return s[ch];
        case D3DBLEND_INVSRCCOLOR:
            return 1.0f - s[ch];
        case D3DBLEND_SRCALPHA:
            return s[3];
        case D3DBLEND_INVSRCALPHA:
            return 1.0f - s[3];
        case D3DBLEND_DESTALPHA:
            return d[3];
        case D3DBLEND_INVDESTALPHA:
            return 1.0f - d[3];
        case D3DBLEND_DESTCOLOR:
            return d[ch];
        case D3DBLEND_INVDESTCOLOR:
            return 1.0f - d[ch];
        case D3DBLEND_SRCALPHASAT:
            return ch == 3 ? 1.0f : std::min(s[3], 1.0f - d[3]);
        default:
            return fallback;
    }
}

// An unknown blend operation acts as ADD. MIN and MAX ignore the factors.
inline float rasterBlendOp(DWORD op, float s, float fs, float d, float fd) {
    // The result can leave 0..1, for instance when two bright colours add up or a subtraction goes
    // negative, so the caller clamps it before making a byte.
    switch (op) {
        case D3DBLENDOP_SUBTRACT:
            return s * fs - d * fd;
        case D3DBLENDOP_REVSUBTRACT:
            return d * fd - s * fs;
        case D3DBLENDOP_MIN:
            return std::min(s, d);
        case D3DBLENDOP_MAX:
            return std::max(s, d);
        default:
            return s * fs + d * fd;
    }
}

// Limits z to 0..1, with NaN going to 0, then rounds to the buffer's integer scale. On a 16-bit
// buffer 0.5 becomes 32768. The arithmetic stays in double because a float cannot hold a 24-bit
// value plus the rounding half exactly.
inline std::uint32_t rasterQuantiseDepth(double z, bool d24) {
    const double zc = z > 0.0 ? (z < 1.0 ? z : 1.0) : 0.0;
    return static_cast<std::uint32_t>(zc * (d24 ? 16777215.0 : 65535.0) + 0.5);
}

// Depth and stencil at one pixel; false when the pixel is discarded.
inline bool rasterDepthStencil(const RasterContext& ctx, int x, int y, double z) {
    // Runs the stencil test, then the depth test, then the chosen stencil operation, and gathers
    // the changes in one word that is stored at the end. A D24S8 word keeps depth in the upper 24
    // bits and stencil in the low 8.
    const Image& img = ctx.state->depth;
    const bool d24 = ctx.depthKind == RasterDepthKind::kD24S8;
    std::uint8_t* p = img.bits + static_cast<std::size_t>(y) * img.pitch +
                      static_cast<std::size_t>(x) * (d24 ? 4u : 2u);
    std::uint32_t stored;
    if (d24) {
        std::memcpy(&stored, p, 4);
    } else {
        std::uint16_t s16;
        std::memcpy(&s16, p, 2);
        stored = s16;
    }
    bool stencilPass = true;
    // On a 16-bit buffer these are just low depth bits, which is harmless because ctx.stencil is
    // set only for D24S8.
    const std::uint32_t sval = stored & 0xFF;
    if (ctx.stencil) {
        // The reference is the left operand and the stored value the right, both masked, so LESS
        // passes when the reference is less than what is stored.
        stencilPass = rasterCompare(ctx.stencilFunc, ctx.stencilRef & ctx.stencilMask & 0xFF,
                                    sval & ctx.stencilMask);
    }
    bool depthPass = true;
    std::uint32_t zq = 0;
    // A pixel that failed the stencil test skips the depth test and leaves zq at 0. That value is
    // never stored, since a depth write also requires the stencil to pass.
    if (ctx.depthTest && stencilPass) {
        zq = rasterQuantiseDepth(z, d24);
        depthPass = rasterCompare(ctx.depthFunc, zq, d24 ? stored >> 8 : stored);
    }
    std::uint32_t word = stored;
    if (ctx.stencil) {
        // A stencil failure takes priority over a depth failure. With depth testing off depthPass
        // stays true, so only the fail and pass operations can be chosen.
        const DWORD op = !stencilPass ? ctx.stencilFail
                         : !depthPass ? ctx.stencilZFail
                                      : ctx.stencilPass;
        const std::uint32_t ns = rasterStencilOp(op, sval, ctx.stencilRef);
        const std::uint32_t wm = ctx.stencilWriteMask & 0xFF;
        // Only bits in the write mask change. With stored 0x0F, new value 0xF0 and mask 0x3C, the
        // kept bits are 0x03 and the new bits 0x30, giving 0x33.
        word = (word & ~0xFFu) | (((sval & ~wm) | (ns & wm)) & 0xFF);
    }
    // Depth is written only while depth testing is on, whatever the write flag says. The low byte
    // comes from word and not stored, so the stencil update just made is kept.
    if (stencilPass && depthPass && ctx.depthTest && ctx.depthWrite)
        word = d24 ? ((zq << 8) | (word & 0xFF)) : zq;
    // This is reached for refused pixels as well, because the fail and depth-fail operations must
    // still land in the buffer. An unchanged word is not stored again.
    if (word != stored) {
        if (d24) {
            std::memcpy(p, &word, 4);
        } else {
            const std::uint16_t w16 = static_cast<std::uint16_t>(word);
            std::memcpy(p, &w16, 2);
        }
    }
    return stencilPass && depthPass;
}

// Whether the depth test refuses the pixel, from the stored depth alone (nothing written).
inline bool rasterDepthRefuses(const RasterContext& ctx, int x, int y, double z) {
    // Uses the same quantised comparison as rasterDepthStencil, so a pixel refused here would also
    // be refused there. It only saves shading work: a surviving pixel is tested again in
    // rasterPixel, which does the depth write.
    const Image& img = ctx.state->depth;
    const bool d24 = ctx.depthKind == RasterDepthKind::kD24S8;
    const std::uint8_t* p = img.bits + static_cast<std::size_t>(y) * img.pitch +
                            static_cast<std::size_t>(x) * (d24 ? 4u : 2u);
    std::uint32_t stored;
    if (d24) {
        std::memcpy(&stored, p, 4);
        stored >>= 8;
    } else {
        std::uint16_t s16;
        std::memcpy(&s16, p, 2);
        stored = s16;
    }
    return !rasterCompare(ctx.depthFunc, rasterQuantiseDepth(z, d24), stored);
}

// Takes s as r, g, b, a already clamped to 0..1, because the unblended path converts it to bytes
// directly. The pixel in memory is ordered blue, green, red, alpha.
inline void rasterWriteColour(const RasterContext& ctx, int t, int x, int y, const float s[4]) {
    const Image& img = ctx.state->colour[t];
    std::uint8_t* p =
        img.bits + static_cast<std::size_t>(y) * img.pitch + static_cast<std::size_t>(x) * 4u;
    const bool xrgb = ctx.targetKind[t] == RasterTargetKind::kXrgb;
    std::uint8_t out[4];  // r, g, b, a
    if (ctx.blend) {
        // An XRGB target has no alpha of its own, so destination alpha reads as 1 and a factor of
        // DESTALPHA acts as ONE. The old pixel is read whole before any byte is replaced.
        float d[4] = {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, xrgb ? 1.0f : p[3] / 255.0f};
        for (int ch = 0; ch < 4; ++ch) {
            const bool a = ch == 3;
            const DWORD sf = a ? ctx.srcBlendAlpha : ctx.srcBlend;
            const DWORD df = a ? ctx.destBlendAlpha : ctx.destBlend;
            const DWORD op = a ? ctx.blendOpAlpha : ctx.blendOp;
            const float fs = rasterFactor(sf, ch, s, d, 1.0f);
            const float fd = rasterFactor(df, ch, s, d, 0.0f);
            out[ch] = rasterToByte(rasterClamp01(rasterBlendOp(op, s[ch], fs, d[ch], fd)));
        }
    } else {
        for (int ch = 0; ch < 4; ++ch) out[ch] = rasterToByte(s[ch]);
    }
    // Mask bits 1, 2, 4 and 8 stand for red, green, blue and alpha. The fourth byte of an XRGB
    // pixel is set to 255 whichever bits are set.
    const DWORD m = ctx.writeMask[t];
    if (m & 1) p[2] = out[0];
    if (m & 2) p[1] = out[1];
    if (m & 4) p[0] = out[2];
    if (xrgb)
        p[3] = 255;
    else if (m & 8)
        p[3] = out[3];
}

// kFog: the draw takes table fog at the view depth d (RasterContext::fog).
template <bool kFog>
inline void rasterPixel(const RasterContext& ctx, const PixelInput& in, double z, float d) {
    // The order of steps matters. Shading can drop the pixel, and the alpha test comes before
    // depth and stencil, so a pixel it rejects leaves both buffers unchanged. Colour is written
    // last, once every test has passed.
    float c[4];
    if (!shadePixel(ctx.state->shading, in, c)) return;
    if constexpr (kFog) shadeFog(ctx.state->shading.fog, d, c);
    float s[4];
    for (int i = 0; i < 4; ++i) s[i] = rasterClamp01(c[i]);
    // Alpha is compared as a rounded byte against the low 8 bits of the reference, so an alpha of
    // 0.5 is tested as 128.
    if (ctx.alphaTest && !rasterCompare(ctx.alphaFunc, rasterToByte(s[3]), ctx.alphaRef & 0xFF))
        return;
    if (ctx.depthKind != RasterDepthKind::kNone && !rasterDepthStencil(ctx, in.x, in.y, z)) return;
    // Encoding covers red, green and blue but not alpha. It happens once, before the target loop,
    // so each target receives the same colour and blending mixes the encoded source with the bytes
    // as stored.
    if (ctx.srgbWrite)
        for (int i = 0; i < 3; ++i) s[i] = rasterSrgbEncode(s[i]);
    for (int t = 0; t < 4; ++t)
        if (ctx.targetKind[t] != RasterTargetKind::kNone && ctx.writeMask[t] != 0)
            rasterWriteColour(ctx, t, in.x, in.y, s);
}

// The check comes after narrowing to float, so a double too large for a float also gives 0, as do
// infinities and NaN.
inline float rasterFiniteOrZero(double v) {
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? f : 0.0f;
}

// The perspective-correct varyings of a pixel's affine attributes; answers its w.
inline double rasterPerspective(const double attr[kAttrs], PixelInput& in) {
    // Varyings are interpolated already divided by w, next to 1/w, and multiplying by w restores
    // them: 1.5 with 1/w of 0.5 gives 3. If 1/w is zero, negative or NaN, w falls back to 1 and
    // the values pass through unscaled.
    const double invW = attr[kAttrInvW];
    const double w = invW > 0.0 ? 1.0 / invW : 1.0;
    for (int k = 0; k < kVaryings; ++k) in.varyings[k] = rasterFiniteOrZero(attr[k] * w);
    return w;
}

// The attributes a draw interpolates, and a fogged pixel's view depth from them.
template <bool kFog>
constexpr int kRasterAttrs = kFog ? kAttrsFog : kAttrs;
// The view depth is carried divided by w like the varyings. Only the fogged instantiation touches
// it, since without fog the attribute array is sized to kAttrs.
template <bool kFog>
inline float rasterViewDepth(const double attr[], double w) {
    if constexpr (kFog) return rasterFiniteOrZero(attr[kAttrViewDepth] * w);
    return 0.0f;
}

// Fills rows y0 to y1 inclusive. Edge values scaled by invArea give the weights l1 and l2, and
// each attribute is a0 + d1 * l1 + d2 * l2. The weight of vertex 0 is implied, so e[0] is not
// needed for interpolation.
template <bool kFog>
void rasterFillTriangle(const RasterContext& ctx, const RasterItem& t, int y0, int y1) {
    const RasterEdges edges = rasterTriangleEdges(t);
    // Rates of change of the texture coordinates' numerators and of 1/w.
    static constexpr int kTexAttr[2][2] = {{kTex0, kTex0 + 1}, {kTex1, kTex1 + 1}};
    double gdx[2][2], gdy[2][2];
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 2; ++c) {
            const int k = kTexAttr[s][c];
            // The chain rule through l1 and l2. These attributes are linear across the screen, so
            // their rates of change are constant and need computing only once per triangle.
            gdx[s][c] = t.d1[k] * t.l1dx + t.d2[k] * t.l2dx;
            gdy[s][c] = t.d1[k] * t.l1dy + t.d2[k] * t.l2dy;
        }
    const double wdx = t.d1[kAttrInvW] * t.l1dx + t.d2[kAttrInvW] * t.l2dx;
    const double wdy = t.d1[kAttrInvW] * t.l1dy + t.d2[kAttrInvW] * t.l2dy;

    PixelInput in;
    in.frontFacing = t.frontFacing;
    // The edge values of a row are taken relative to minX, not to the first covered pixel lo, so
    // the offset below must be measured from here.
    const int x0 = t.minX;
    for (int py = y0; py <= y1; ++py) {
        std::int64_t e[3], lo, hi;
        rasterTriangleRow(t, edges, py, e, lo, hi);
        in.y = py;
        for (std::int64_t px = lo; px <= hi; ++px) {
            const std::int64_t off = px - x0;
            // Each pixel's edge value is computed from its offset in integers and converted only
            // afterwards, so no rounding error builds up along a row.
            const double l1 = static_cast<double>(e[1] + edges.stepX[1] * off) * t.invArea;
            const double l2 = static_cast<double>(e[2] + edges.stepX[2] * off) * t.invArea;
            // Depth is linear in screen space and needs no division by w, so a hidden pixel can be
            // dropped before the other attributes and the shading are worked out.
            if (ctx.earlyDepth) {
                const double z = t.a0[kAttrZ] + t.d1[kAttrZ] * l1 + t.d2[kAttrZ] * l2;
                if (rasterDepthRefuses(ctx, static_cast<int>(px), py, z)) continue;
            }
            double attr[kRasterAttrs<kFog>];
            for (int k = 0; k < kRasterAttrs<kFog>; ++k)
                attr[k] = t.a0[k] + t.d1[k] * l1 + t.d2[k] * l2;
            const double w = rasterPerspective(attr, in);
            for (int s = 0; s < 2; ++s)
                for (int c = 0; c < 2; ++c) {
                    const double u = in.varyings[kTexAttr[s][c]];
                    // The quotient rule: u is N / W with W = 1/w, so its derivative is (N' - u *
                    // W') * w. With N' = 0.5, u = 2, W' = 0.1 and w = 2 that is (0.5 - 0.2) * 2 =
                    // 0.6. It therefore needs the divided coordinate u, not the interpolated
                    // numerator.
                    in.texDx[s][c] = rasterFiniteOrZero((gdx[s][c] - u * wdx) * w);
                    in.texDy[s][c] = rasterFiniteOrZero((gdy[s][c] - u * wdy) * w);
                }
            in.x = static_cast<int>(px);
            rasterPixel<kFog>(ctx, in, attr[kAttrZ], rasterViewDepth<kFog>(attr, w));
        }
    }
}

// Walks the line one pixel at a time along its longer axis, n steps in all, and rounds the other
// coordinate to the nearest pixel. Attributes run linearly from the first end to the second.
template <bool kFog>
void rasterFillLine(const RasterContext& ctx, const RasterItem& l, int y0, int y1) {
    const std::int64_t dx = l.x[1] - l.x[0], dy = l.y[1] - l.y[0];
    const bool majorX = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = majorX ? std::llabs(dx) : std::llabs(dy);
    const std::int64_t dMajor = majorX ? dx : dy, dMinor = majorX ? dy : dx;
    const std::int64_t m0 = majorX ? l.x[0] : l.y[0], n0 = majorX ? l.y[0] : l.x[0];
    const std::int64_t sgn = dMajor > 0 ? 1 : dMajor < 0 ? -1 : 0;
    // Without lastPixel the end point is left out, so connected segments do not draw their shared
    // pixel twice. A line whose ends coincide then has kHi = -1 and draws nothing.
    std::int64_t kLo = 0, kHi = l.lastPixel ? n : n - 1;
    // Keep the major coordinate inside the drawn range.
    const std::int64_t lo = majorX ? ctx.left : y0, hi = majorX ? ctx.right - 1 : y1;
    // Clips the step range instead of moving the end points, so the visible pixels are the same
    // ones the full line would produce. Going up from -5 with lo at 0, kLo becomes 5; going down
    // from 10 with hi at 7, kLo becomes 3.
    if (sgn > 0) {
        kLo = std::max(kLo, lo - m0);
        kHi = std::min(kHi, hi - m0);
    } else if (sgn < 0) {
        kLo = std::max(kLo, m0 - hi);
        kHi = std::min(kHi, m0 - lo);
    } else if (m0 < lo || m0 > hi) {
        return;
    }
    PixelInput in;
    // Lines and points have no area to derive texture gradients from, so the shader gets zeros.
    std::memset(in.texDx, 0, sizeof in.texDx);
    std::memset(in.texDy, 0, sizeof in.texDy);
    for (std::int64_t k = kLo; k <= kHi; ++k) {
        const std::int64_t major = m0 + sgn * k;
        // Adding n before dividing by 2n rounds to nearest, and the division must floor for
        // negative slopes. With n = 4, dMinor = -3 and k = 1 the true offset is -0.75: -2 / 8
        // floors to -1, where truncation would give 0. A zero-length line avoids the division.
        const std::int64_t minor = n > 0 ? n0 + rasterFloorDiv(2 * k * dMinor + n, 2 * n) : n0;
        const std::int64_t px = majorX ? major : minor, py = majorX ? minor : major;
        // The step range only bounds the major axis, so the minor coordinate can still fall
        // outside the drawn area.
        if (px < ctx.left || px >= ctx.right || py < y0 || py > y1) continue;
        const double t = n > 0 ? static_cast<double>(k) / static_cast<double>(n) : 0.0;
        double attr[kRasterAttrs<kFog>];
        for (int a = 0; a < kRasterAttrs<kFog>; ++a) attr[a] = l.a0[a] + l.d1[a] * t;
        const double w = rasterPerspective(attr, in);
        in.x = static_cast<int>(px);
        in.y = static_cast<int>(py);
        rasterPixel<kFog>(ctx, in, attr[kAttrZ], rasterViewDepth<kFog>(attr, w));
    }
}

// A point has a single set of attributes, so a0 is used as it stands. It takes no row range and
// depends on rasterFillItems having checked the item's rows beforehand.
template <bool kFog>
void rasterFillPoint(const RasterContext& ctx, const RasterItem& p) {
    PixelInput in;
    std::memset(in.texDx, 0, sizeof in.texDx);
    std::memset(in.texDy, 0, sizeof in.texDy);
    const double w = rasterPerspective(p.a0, in);
    in.x = static_cast<int>(p.x[0]);
    in.y = static_cast<int>(p.y[0]);
    rasterPixel<kFog>(ctx, in, p.a0[kAttrZ], rasterViewDepth<kFog>(p.a0, w));
}

}  // namespace

// Answers false when there is nothing to draw: no writable colour target or usable depth buffer,
// or an empty area. ctx may be partly filled by then and should be used only after true. It keeps
// a pointer to state, which must outlive it.
bool rasterDecodeStates(const DrawState& state, RasterContext& ctx) {
    DWORD defaults[D3DRS_COUNT];
    if (state.renderStates == nullptr) defaultRenderStates(defaults);
    // rs may point at the local defaults, which is fine because every value is copied into ctx
    // before returning.
    const DWORD* rs = state.renderStates != nullptr ? state.renderStates : defaults;
    ctx.state = &state;
    std::int64_t right = kMaxTargetSide, bottom = kMaxTargetSide;
    bool any = false;
    static constexpr D3DRENDERSTATETYPE kMasks[4] = {
        D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
        D3DRS_COLORWRITEENABLE3};
    for (int t = 0; t < 4; ++t) {
        const Image& img = state.colour[t];
        ctx.targetKind[t] = RasterTargetKind::kNone;
        // Dividing the pitch avoids overflowing width * 4. A width of 100 needs a pitch of at
        // least 400 bytes, otherwise rows would overlap and the target is skipped.
        if (img.bits == nullptr || img.width == 0 || img.height == 0 || img.pitch / 4 < img.width)
            continue;
        if (img.format == D3DFMT_A8R8G8B8)
            ctx.targetKind[t] = RasterTargetKind::kArgb;
        else if (img.format == D3DFMT_X8R8G8B8)
            ctx.targetKind[t] = RasterTargetKind::kXrgb;
        else
            continue;
        // A skipped target never reaches this line, so its mask is not set here; users must look
        // at targetKind first, as rasterPixel does.
        ctx.writeMask[t] = rs[kMasks[t]] & 0xF;
        // The drawn area shrinks to the smallest accepted surface, even one whose mask is 0, so
        // one pair of coordinates is in range for all of them.
        right = std::min<std::int64_t>(right, img.width);
        bottom = std::min<std::int64_t>(bottom, img.height);
        if (ctx.writeMask[t] != 0) any = true;  // a fully masked target takes no writes
    }
    const Image& depth = state.depth;
    ctx.depthKind = RasterDepthKind::kNone;
    if (depth.bits != nullptr && depth.width != 0 && depth.height != 0) {
        if (depth.format == D3DFMT_D24S8 && depth.pitch / 4 >= depth.width)
            ctx.depthKind = RasterDepthKind::kD24S8;
        else if (depth.format == D3DFMT_D16 && depth.pitch / 2 >= depth.width)
            ctx.depthKind = RasterDepthKind::kD16;
        if (ctx.depthKind != RasterDepthKind::kNone) {
            right = std::min<std::int64_t>(right, depth.width);
            bottom = std::min<std::int64_t>(bottom, depth.height);
            // A usable depth buffer is reason enough to draw, which allows passes that write only
            // depth or stencil.
            any = true;
        }
    }
    if (!any) return false;
    const D3DVIEWPORT9& vp = state.viewport;
    // Working in 64 bits keeps X + Width from wrapping, as both are 32-bit unsigned values.
    std::int64_t left = vp.X, top = vp.Y;
    right = std::min<std::int64_t>(right, static_cast<std::int64_t>(vp.X) + vp.Width);
    bottom = std::min<std::int64_t>(bottom, static_cast<std::int64_t>(vp.Y) + vp.Height);
    if (rs[D3DRS_SCISSORTESTENABLE] != 0) {
        left = std::max<std::int64_t>(left, state.scissor.left);
        top = std::max<std::int64_t>(top, state.scissor.top);
        right = std::min<std::int64_t>(right, state.scissor.right);
        bottom = std::min<std::int64_t>(bottom, state.scissor.bottom);
    }
    // Past this test the bounds lie between 0 and kMaxTargetSide, so narrowing them to int loses
    // nothing.
    if (left >= right || top >= bottom) return false;
    ctx.left = static_cast<int>(left);
    ctx.top = static_cast<int>(top);
    ctx.right = static_cast<int>(right);
    ctx.bottom = static_cast<int>(bottom);

    ctx.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
    ctx.alphaFunc = rs[D3DRS_ALPHAFUNC];
    ctx.alphaRef = rs[D3DRS_ALPHAREF];
    // Any non-zero depth enable (TRUE, or the w-buffer value) tests depth.
    ctx.depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    ctx.depthWrite = rs[D3DRS_ZWRITEENABLE] != 0;
    ctx.depthFunc = rs[D3DRS_ZFUNC];
    ctx.stencil = rs[D3DRS_STENCILENABLE] != 0 && ctx.depthKind == RasterDepthKind::kD24S8;
    // With stencil on, a depth failure must still run the depth-fail operation, so refusing the
    // pixel early would lose that write.
    ctx.earlyDepth = ctx.depthKind != RasterDepthKind::kNone && ctx.depthTest && !ctx.stencil;
    ctx.stencilFunc = rs[D3DRS_STENCILFUNC];
    ctx.stencilFail = rs[D3DRS_STENCILFAIL];
    ctx.stencilZFail = rs[D3DRS_STENCILZFAIL];
    ctx.stencilPass = rs[D3DRS_STENCILPASS];
    ctx.stencilRef = rs[D3DRS_STENCILREF];
    ctx.stencilMask = rs[D3DRS_STENCILMASK];
    ctx.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
    ctx.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    ctx.srcBlend = rs[D3DRS_SRCBLEND];
    ctx.destBlend = rs[D3DRS_DESTBLEND];
    ctx.blendOp = rs[D3DRS_BLENDOP];
    const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    // Unless separate alpha blending is enabled, alpha follows the colour factors and operation,
    // so rasterWriteColour needs no extra case.
    ctx.srcBlendAlpha = separate ? rs[D3DRS_SRCBLENDALPHA] : ctx.srcBlend;
    ctx.destBlendAlpha = separate ? rs[D3DRS_DESTBLENDALPHA] : ctx.destBlend;
    ctx.blendOpAlpha = separate ? rs[D3DRS_BLENDOPALPHA] : ctx.blendOp;
    ctx.srgbWrite = rs[D3DRS_SRGBWRITEENABLE] != 0;
    ctx.cull = rs[D3DRS_CULLMODE];
    ctx.lastPixel = rs[D3DRS_LASTPIXEL] != 0;
    return true;
}

// Draws the part of each item that lies in rows rowBegin to rowEnd - 1. Items are taken in array
// order, which blending and depth results depend on.
void rasterFillItems(const RasterContext& ctx, const RasterItem* items, std::size_t count,
                     int rowBegin, int rowEnd) {
    std::uint64_t quick = 0, general = 0;  // span fills, counted once per call
    for (std::size_t i = 0; i < count; ++i) {
        const RasterItem& item = items[i];
        const int y0 = std::max(item.minY, rowBegin);
        // rowEnd is exclusive but the fill functions take an inclusive last row. An item on rows 5
        // to 20 in a band from 8 to 16 is filled on rows 8 to 15.
        const int y1 = std::min(item.maxY, rowEnd - 1);
        if (y0 > y1) continue;
        switch (item.kind) {
            case RasterItemKind::kTriangle:
                // Fogged triangles go to the per-pixel path even when spans exist. Where
                // rasterSpanTriangle is called, its answer only chooses the counter; nothing is
                // filled here afterwards, so it has to cover the rows itself in both cases.
                if (ctx.fog)
                    rasterFillTriangle<true>(ctx, item, y0, y1);
                else if (ctx.spans == nullptr)
                    rasterFillTriangle<false>(ctx, item, y0, y1);
                else if (rasterSpanTriangle(ctx, item, y0, y1))
                    ++quick;
                else
                    ++general;
                break;
            case RasterItemKind::kLine:
                if (ctx.fog)
                    rasterFillLine<true>(ctx, item, y0, y1);
                else
                    rasterFillLine<false>(ctx, item, y0, y1);
                break;
            case RasterItemKind::kPoint:
                if (ctx.fog)
                    rasterFillPoint<true>(ctx, item);
                else
                    rasterFillPoint<false>(ctx, item);
                break;
        }
    }
    // The totals are passed on once, after the loop, and not at all if no triangle took the span
    // path.
    if (quick + general != 0) rasterSpanCount(quick, general);
}

}  // namespace d3d9::raster::detail
