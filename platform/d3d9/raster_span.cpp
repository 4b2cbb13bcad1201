// The span path's fill: a triangle's rows with the draw's plan, four channels per operation.
#include "platform/d3d9/raster_span.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/d3d9/raster_span_ops.h"
#include "platform/d3d9/raster_span_sample.h"

namespace d3d9::raster::detail {

namespace {

// Fills one triangle over a range of rows, leaving it to a quick fill when that accepts it and
// otherwise working pixel by pixel. For each covered pixel the general loop turns the edge values
// into barycentric weights, interpolates colours and coordinates, shades them as the draw's plan
// says, clamps, tests alpha and writes. Colours travel as one vector with lanes in the order B, G,
// R, A. The plan is only read, and the two atomic fill counters are the only state kept between
// calls.
std::atomic<std::uint64_t> spanQuickFills{0}, spanGeneralFills{0};

// ---- the fixed-function stages ----

inline __m128 spanArgument(const __m128* sources, const RasterSpanArg& arg) {
    __m128 v = sources[arg.source];
    if (arg.replicate) v = spanSplatAlpha(v);
    if (arg.complement) v = _mm_sub_ps(spanOne(), v);
    return v;
}

// One stage operation on four lanes, clamped; da and ta hold the diffuse and texture alpha.
inline __m128 spanOperate(DWORD op, __m128 a, __m128 b, __m128 da, __m128 ta) {
    __m128 r;
    switch (op) {
        case D3DTOP_SELECTARG1:
            r = a;
            break;
        case D3DTOP_SELECTARG2:
            r = b;
            break;
        case D3DTOP_MODULATE:
            r = _mm_mul_ps(a, b);
            break;
        case D3DTOP_MODULATE2X:
            r = _mm_mul_ps(_mm_mul_ps(a, b), _mm_set1_ps(2.0f));
            break;
        case D3DTOP_MODULATE4X:
            r = _mm_mul_ps(_mm_mul_ps(a, b), _mm_set1_ps(4.0f));
            break;
        case D3DTOP_ADD:
            r = _mm_add_ps(a, b);
            break;
        case D3DTOP_ADDSIGNED:
            r = _mm_sub_ps(_mm_add_ps(a, b), _mm_set1_ps(0.5f));
            break;
        case D3DTOP_SUBTRACT:
            r = _mm_sub_ps(a, b);
            break;
        case D3DTOP_BLENDDIFFUSEALPHA:
            r = _mm_add_ps(_mm_mul_ps(a, da), _mm_mul_ps(b, _mm_sub_ps(spanOne(), da)));
            break;
        default:  // BLENDTEXTUREALPHA (the plan keeps modelled operations only)
            r = _mm_add_ps(_mm_mul_ps(a, ta), _mm_mul_ps(b, _mm_sub_ps(spanOne(), ta)));
            break;
    }
    return spanClamp01(r);
}

// ---- what a pixel's stage reads ----

struct SpanPixel {
    __m128 colour0, colour1;
    float u[2], v[2];
    float texDx[2][2], texDy[2][2];
};

// The level of detail of a sampler read at coordinate set `set`.
inline float spanLod(const RasterSpanSampler& s, const SpanPixel& p, int set) {
    if (!s.textured) return 0.0f;
    const float xu = p.texDx[set][0] * s.lodWidth, xv = p.texDx[set][1] * s.lodHeight;
    const float yu = p.texDy[set][0] * s.lodWidth, yv = p.texDy[set][1] * s.lodHeight;
    const float lx = std::sqrt(xu * xu + xv * xv);
    const float ly = std::sqrt(yu * yu + yv * yv);
    return std::log2(lx < ly ? ly : lx);
}

// Only sets 0 and 1 are interpolated, so a higher set samples at (0, 0) instead of indexing past
// SpanPixel's arrays. The rates in p are filled in only when plan.needsLod is set, hence the zero
// level otherwise.
inline __m128 spanSampleSet(const RasterSpanPlan& plan, const RasterSpanSampler& s,
                            const SpanPixel& p, int set) {
    if (set >= 2) return spanSample(s, 0.0f, 0.0f, 0.0f);
    const float lod = plan.needsLod ? spanLod(s, p, set) : 0.0f;
    return spanSample(s, p.u[set], p.v[set], lod);
}

// Runs the stages in order, each one's result becoming CURRENT for the next. With no stages the
// clamped diffuse colour comes back.
inline __m128 spanFixed(const RasterSpanPlan& plan, const SpanPixel& p) {
    __m128 src[kRasterSpanSources];
    src[kRasterSpanDiffuse] = spanClamp01(p.colour0);
    src[kRasterSpanSpecular] = plan.needColor1 ? spanClamp01(p.colour1) : _mm_setzero_ps();
    src[kRasterSpanFactor] = _mm_load_ps(plan.factor);
    src[kRasterSpanCurrent] = src[kRasterSpanDiffuse];
    src[kRasterSpanZero] = _mm_setzero_ps();
    // Taken once, before the loop: the diffuse blend factor stays the vertex alpha, however the
    // stages change CURRENT.
    const __m128 da = spanSplatAlpha(src[kRasterSpanDiffuse]);
    for (int i = 0; i < plan.stageCount; ++i) {
        const RasterSpanStage& stage = plan.stages[i];
        src[kRasterSpanTexture] = stage.usesTexture
                                      ? spanSampleSet(plan, plan.samplers[i], p, stage.set)
                                      : _mm_setzero_ps();
        const __m128 ta = spanSplatAlpha(src[kRasterSpanTexture]);
        const __m128 colour = spanOperate(stage.colorOp, spanArgument(src, stage.colorArg1),
                                          spanArgument(src, stage.colorArg2), da, ta);
        // An alpha operation of 0 passes on the alpha of CURRENT: texel 0xC040C0FF modulated with
        // diffuse 0x80FF8040 then gives 0x80406040, alpha still 0x80.
        const __m128 alpha = stage.alphaOp != 0
                                 ? spanOperate(stage.alphaOp, spanArgument(src, stage.alphaArg1),
                                               spanArgument(src, stage.alphaArg2), da, ta)
                                 : src[kRasterSpanCurrent];
        // CURRENT is replaced only after both operations have read it, so an alpha argument naming
        // CURRENT sees the previous stage's value, not this stage's colour.
        src[kRasterSpanCurrent] = spanMergeAlpha(colour, alpha);
    }
    return src[kRasterSpanCurrent];
}

// The pixel stage's colour, not yet clamped.
inline __m128 spanShade(const RasterSpanPlan& plan, const SpanPixel& p) {
    switch (plan.shader) {
        case RasterSpanShader::kFixed:
            return spanFixed(plan, p);
        case RasterSpanShader::kColor:
            return spanClamp01(p.colour0);
        case RasterSpanShader::kCopy:
            return spanSampleSet(plan, plan.samplers[0], p, 0);
        case RasterSpanShader::kTextureColor:
            return _mm_mul_ps(spanSampleSet(plan, plan.samplers[0], p, 0), spanClamp01(p.colour0));
        case RasterSpanShader::kTextureAlphaColor: {
            const __m128 v = spanClamp01(p.colour0);
            return spanMergeAlpha(v, _mm_mul_ps(spanSampleSet(plan, plan.samplers[0], p, 0), v));
        }
        case RasterSpanShader::k2D:
        default: {
            const __m128 v = plan.ignoreColour ? spanOne() : spanClamp01(p.colour0);
            __m128 t = plan.textured2D ? spanSampleSet(plan, plan.samplers[0], p, 0) : spanOne();
            // A mask texture contributes its alpha alone; its colour lanes become 1, leaving the
            // vertex colour and the material to set the colour.
            if (plan.mask) t = spanMergeAlpha(spanOne(), t);
            return _mm_mul_ps(_mm_mul_ps(t, v), _mm_load_ps(plan.material));
        }
    }
}

// ---- interpolation ----

// Pairs of interpolated values, in the lanes the stages read them.
enum SpanPair : int {
    kPairColour0BG,
    kPairColour0RA,
    kPairColour1BG,
    kPairColour1RA,
    // The two texture pairs must stay adjacent, since the fill loop picks one as kPairTex0 + set.
    kPairTex0,
    kPairTex1,
    kPairs
};
// The first attribute of a pair lands in the low lane. Joining a BG pair with an RA pair therefore
// yields B, G, R, A.
constexpr int kSpanPairAttrs[kPairs][2] = {{kColor0 + 2, kColor0 + 1}, {kColor0, kColor0 + 3},
                                           {kColor1 + 2, kColor1 + 1}, {kColor1, kColor1 + 3},
                                           {kTex0, kTex0 + 1},         {kTex1, kTex1 + 1}};

struct SpanSetup {
    __m128d a0[kPairs], d1[kPairs], d2[kPairs];
    // The rates of change of the texture coordinates' numerators and of 1/w (level of detail).
    __m128d gdx[2], gdy[2];
    double wdx = 0, wdy = 0;
    // 1/w is 1 everywhere: w = 1 and the values need no division.
    bool affine = false;
};

inline __m128d spanPairOf(const double* a, int pair) {
    return _mm_set_pd(a[kSpanPairAttrs[pair][1]], a[kSpanPairAttrs[pair][0]]);
}

// Gathers what stays constant over the triangle, so that the pixel loop only combines it with the
// weights.
void spanSetUp(const RasterItem& t, SpanSetup& s) {
    for (int p = 0; p < kPairs; ++p) {
        s.a0[p] = spanPairOf(t.a0, p);
        s.d1[p] = spanPairOf(t.d1, p);
        s.d2[p] = spanPairOf(t.d2, p);
    }
    double gdx[4], gdy[4];
    static constexpr int kTexAttr[4] = {kTex0, kTex0 + 1, kTex1, kTex1 + 1};
    for (int i = 0; i < 4; ++i) {
        const int k = kTexAttr[i];
        // Chain rule: the weights change linearly over the screen, so a numerator's slope is the
        // same at every pixel. With d1 = 2, l1dx = 0.125 and d2 = 0 the slope in x is 0.25.
        gdx[i] = t.d1[k] * t.l1dx + t.d2[k] * t.l2dx;
        gdy[i] = t.d1[k] * t.l1dy + t.d2[k] * t.l2dy;
    }
    for (int set = 0; set < 2; ++set) {
        s.gdx[set] = _mm_set_pd(gdx[2 * set + 1], gdx[2 * set]);
        s.gdy[set] = _mm_set_pd(gdy[2 * set + 1], gdy[2 * set]);
    }
    s.wdx = t.d1[kAttrInvW] * t.l1dx + t.d2[kAttrInvW] * t.l2dx;
    s.wdy = t.d1[kAttrInvW] * t.l1dy + t.d2[kAttrInvW] * t.l2dy;
    // The comparison is exact on purpose of correctness: a constant 1/w of 0.5 still needs the
    // multiplication by w.
    s.affine = t.a0[kAttrInvW] == 1.0 && t.d1[kAttrInvW] == 0.0 && t.d2[kAttrInvW] == 0.0;
}

// Two interpolated values as floats (in the low lanes), with the per-pixel path's rounding.
inline __m128 spanValues(const SpanSetup& s, int pair, __m128d l1, __m128d l2, bool affine,
                         __m128d w) {
    // Summed in double and in this order, then rounded to float once at the end; regrouping the
    // terms could change the last bit and part from the per-pixel path.
    __m128d v =
        _mm_add_pd(_mm_add_pd(s.a0[pair], _mm_mul_pd(s.d1[pair], l1)), _mm_mul_pd(s.d2[pair], l2));
    if (!affine) v = _mm_mul_pd(v, w);
    return _mm_cvtpd_ps(v);
}

// Quotient rule for u = U / (1/w): du/dx = (dU/dx - u * d(1/w)/dx) * w. With dU/dx = 0.5, u = 2,
// d(1/w)/dx = 0.125 and w = 2 the rate is (0.5 - 0.25) * 2 = 0.5. Only the two low lanes carry
// values.
inline void spanTexRates(const SpanSetup& s, SpanPixel& p, int set, __m128 uv, __m128d w) {
    const __m128d u = _mm_cvtps_pd(uv);
    const __m128 dx = spanFiniteOrZero(
        _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(s.gdx[set], _mm_mul_pd(u, _mm_set1_pd(s.wdx))), w)));
    const __m128 dy = spanFiniteOrZero(
        _mm_cvtpd_ps(_mm_mul_pd(_mm_sub_pd(s.gdy[set], _mm_mul_pd(u, _mm_set1_pd(s.wdy))), w)));
    alignas(16) float fx[4], fy[4];
    _mm_store_ps(fx, dx);
    _mm_store_ps(fy, dy);
    p.texDx[set][0] = fx[0];
    p.texDx[set][1] = fx[1];
    p.texDy[set][0] = fy[0];
    p.texDy[set][1] = fy[1];
}

}  // namespace

// The two loads are separate and relaxed, so a reader racing with rasterSpanCount may see one
// counter updated and the other not yet.
RasterSpanCounts rasterSpanCounts() {
    return {spanQuickFills.load(std::memory_order_relaxed),
            spanGeneralFills.load(std::memory_order_relaxed)};
}

void rasterSpanCount(std::uint64_t quick, std::uint64_t general) {
    spanQuickFills.fetch_add(quick, std::memory_order_relaxed);
    spanGeneralFills.fetch_add(general, std::memory_order_relaxed);
}

// Needs ctx.spans to be set. Rows y0 to y1 are both included, unlike the half-open bands of
// rasterFillItems. The result tells which fill ran, not whether it succeeded: true for the quick
// one, false for the general one.
bool rasterSpanTriangle(const RasterContext& ctx, const RasterItem& t, int y0, int y1) {
    const RasterSpanPlan& plan = *ctx.spans;
    if (rasterSpanQuickTriangle(plan, t, y0, y1)) return true;
    const RasterEdges edges = rasterTriangleEdges(t);
    RasterSpanRows rows(t, edges, y0);
    SpanSetup setup;
    spanSetUp(t, setup);
    const bool affine = setup.affine;
    const double invA0 = t.a0[kAttrInvW], invD1 = t.d1[kAttrInvW], invD2 = t.d2[kAttrInvW];
    SpanPixel p{};
    p.colour1 = _mm_setzero_ps();
    for (int py = y0; py <= y1; ++py) {
        std::int64_t e[3], lo, hi;
        // Must run once for every row, empty ones too, because rows holds its own position,
        // starting at y0.
        rows.next(e, lo, hi);
        std::uint8_t* row = plan.target + static_cast<std::size_t>(py) * plan.pitch;
        for (std::int64_t px = lo; px <= hi; ++px) {
            const std::int64_t off = px - t.minX;
            // The edge values belong to pixel t.minX, so the offset counts from there and not from
            // lo. Edge 1 runs from vertex 2 to 0 and weighs vertex 1; edge 2 weighs vertex 2.
            // Stepping in integers from a fixed origin keeps rounding errors from building up
            // along the row.
            const double l1 = static_cast<double>(e[1] + edges.stepX[1] * off) * t.invArea;
            const double l2 = static_cast<double>(e[2] + edges.stepX[2] * off) * t.invArea;
            const __m128d L1 = _mm_set1_pd(l1), L2 = _mm_set1_pd(l2);
            double w = 1.0;
            if (!affine) {
                const double invW = invA0 + invD1 * l1 + invD2 * l2;
                // The comparison also fails for a NaN, so a zero, negative or invalid 1/w falls
                // back to w = 1 instead of dividing.
                w = invW > 0.0 ? 1.0 / invW : 1.0;
            }
            const __m128d W = _mm_set1_pd(w);
            p.colour0 = spanFiniteOrZero(
                _mm_movelh_ps(spanValues(setup, kPairColour0BG, L1, L2, affine, W),
                              spanValues(setup, kPairColour0RA, L1, L2, affine, W)));
            if (plan.needColor1)
                p.colour1 = spanFiniteOrZero(
                    _mm_movelh_ps(spanValues(setup, kPairColour1BG, L1, L2, affine, W),
                                  spanValues(setup, kPairColour1RA, L1, L2, affine, W)));
            for (int set = 0; set < 2; ++set) {
                if (!plan.needTex[set]) continue;
                const __m128 uv =
                    spanFiniteOrZero(spanValues(setup, kPairTex0 + set, L1, L2, affine, W));
                alignas(16) float f[4];
                _mm_store_ps(f, uv);
                p.u[set] = f[0];
                p.v[set] = f[1];
                if (plan.needsLod) spanTexRates(setup, p, set, uv, W);
            }
            const __m128 s = spanClamp01(spanShade(plan, p));
            if (plan.alphaTest) {
                // Alpha is rounded to a byte before the test, so 0.5 becomes 128 and is compared
                // with the reference as an integer. A refused pixel skips the write.
                const auto a =
                    static_cast<std::uint8_t>(_mm_cvtss_f32(spanSplatAlpha(s)) * 255.0f + 0.5f);
                if (!rasterCompare(plan.alphaFunc, a, plan.alphaRef)) continue;
            }
            spanWrite(plan, row + static_cast<std::size_t>(px) * 4, s);
        }
    }
    // The triangle has been drawn here as well; false only marks the general fill.
    return false;
}

}  // namespace d3d9::raster::detail

#else  // no SSE2: rasterPlanSpans takes no draw, and nothing reaches here

namespace d3d9::raster::detail {
bool rasterSpanTriangle(const RasterContext&, const RasterItem&, int, int) { return false; }
RasterSpanCounts rasterSpanCounts() { return {}; }
void rasterSpanCount(std::uint64_t, std::uint64_t) {}
}  // namespace d3d9::raster::detail

#endif
