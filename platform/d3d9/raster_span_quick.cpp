// The span path's quick fill: the 2D and UI pixel stages (one texture sample at set 0 times a
// colour) on triangles with one 1/w and texture coordinates in a sane range, with the steps the
// general span fill decides per pixel decided once per draw or triangle. Every value is still
// the per-pixel path's, operation for operation.
#include "platform/d3d9/raster_span.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/d3d9/raster_span_ops.h"
#include "platform/d3d9/raster_span_quick.h"
#include "platform/d3d9/raster_span_sample.h"
#include "platform/d3d9/raster_span_wide.h"

namespace d3d9::raster::detail {

namespace {

// The calling thread's columns, in C-runtime memory (a draw may run on a small stack); null
// when it cannot be had.
QuickColumns* quickColumnsBuffer() {
    struct Holder {
        QuickColumns* columns = nullptr;
        ~Holder() { std::free(columns); }
    };
    thread_local Holder holder;
    if (holder.columns == nullptr)
        holder.columns = static_cast<QuickColumns*>(std::malloc(sizeof(QuickColumns)));
    return holder.columns;
}

// How many rows ahead the fill asks for its target's lines.
constexpr int kQuickPrefetchRows = 2;

// The calling thread's row blends, as its columns; null when they cannot be had.
QuickRowBlends* quickRowBlendsBuffer() {
    struct Holder {
        QuickRowBlends* blends = nullptr;
        ~Holder() { std::free(blends); }
    };
    thread_local Holder holder;
    if (holder.blends == nullptr) {
        void* memory = std::malloc(sizeof(QuickRowBlends));
        if (memory != nullptr) holder.blends = new (memory) QuickRowBlends;
    }
    return holder.blends;
}

// Row blends pay where a texel row serves several output rows (blending a row across the
// columns costs about what reading its texels for the pixels does): v moves less than this many
// texels from row to row.
constexpr double kQuickBlendStep = 0.5;

template <QuickTexels kTexels, RasterSpanQuickBlend kBlend>
void quickRows(const RasterSpanPlan& plan, const RasterItem& t, const QuickSampler& samplerRef,
               int y0, int y1) {
    constexpr bool kClamped =
        kTexels == QuickTexels::kClampUnpacked || kTexels == QuickTexels::kClampBytes;
    constexpr bool kLinear = kTexels != QuickTexels::kPoint;
    const QuickSampler sampler = samplerRef;
    const RasterEdges edges = rasterTriangleEdges(t);
    RasterSpanRows rows(t, edges, y0);
    QuickPair bg, ra, uv;
    bg.set(t, kColor0 + 2, kColor0 + 1);
    ra.set(t, kColor0, kColor0 + 3);
    uv.set(t, kTex0, kTex0 + 1);
    const __m128d w = _mm_set1_pd(quickW(t));
    const bool ignore = plan.quickIgnore;
    const bool flat = ignore || (bg.flat() && ra.flat());
    const __m128d zero = _mm_setzero_pd();
    __m128 colour = ignore ? spanOne() : flat ? quickColour(bg, ra, zero, zero, w) : spanOne();
    const __m128 material = _mm_load_ps(plan.quickMaterial);
    const bool mask = plan.quickMask, alphaTest = plan.alphaTest;
    const bool opaqueTarget = plan.opaqueTarget;
    const DWORD alphaFunc = plan.alphaFunc;
    const std::uint32_t alphaRef = plan.alphaRef, keepBits = plan.keepBits;
    std::uint8_t* const target = plan.target;
    const std::size_t pitch = plan.pitch;
    // v is the same along a row when each weight it depends on is: the weight's edge is
    // horizontal, or v does not change toward its vertex (the term is then a zero).
    const bool vPerRow = (t.d1[kTex0 + 1] == 0.0 || edges.stepX[1] == 0) &&
                         (t.d2[kTex0 + 1] == 0.0 || edges.stepX[2] == 0);
    alignas(16) double sizes[2];
    _mm_store_pd(sizes, sampler.size);
    const __m128d step =
        _mm_set_pd(static_cast<double>(edges.stepX[2]), static_cast<double>(edges.stepX[1]));
    const __m128d invArea = _mm_set1_pd(t.invArea);
    // Four pixels at a time where the four-pixel fill takes the row.
    constexpr bool kWideKinds =
        (kTexels == QuickTexels::kNone || kClamped) && kBlend != RasterSpanQuickBlend::kOther;
    const bool wide = kWideKinds && (kTexels == QuickTexels::kNone || !sampler.srgb);
    QuickWide qw;
    if (wide) {
        static constexpr int kChannel[4] = {kColor0 + 2, kColor0 + 1, kColor0, kColor0 + 3};
        for (int k = 0; k < 3; ++k) {
            const double* from = k == 0 ? t.a0 : k == 1 ? t.d1 : t.d2;
            qw.u[k] = _mm_set1_pd(from[kTex0]);
            qw.v[k] = _mm_set1_pd(from[kTex0 + 1]);
            for (int c = 0; c < 4; ++c) qw.colour[c][k] = _mm_set1_pd(from[kChannel[c]]);
        }
        qw.flat = flat;
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, colour);
        qw.colourOne =
            flat && lanes[0] == 1.0f && lanes[1] == 1.0f && lanes[2] == 1.0f && lanes[3] == 1.0f;
        qw.materialOne = plan.quickMaterial[0] == 1.0f && plan.quickMaterial[1] == 1.0f &&
                         plan.quickMaterial[2] == 1.0f && plan.quickMaterial[3] == 1.0f;
        for (int c = 0; c < 4; ++c) {
            qw.flatColour[c] = _mm_set1_ps(lanes[c]);
            qw.material[c] = _mm_set1_ps(plan.quickMaterial[c]);
        }
        qw.w = quickW(t);
        qw.width = sizes[0];
        qw.height = sizes[1];
        qw.mask = mask;
        qw.alphaTest = alphaTest;
        qw.opaqueTarget = opaqueTarget;
        qw.alphaFunc = alphaFunc;
        qw.alphaRef = static_cast<std::int32_t>(alphaRef);
        qw.keepBits = keepBits;
        qw.plain = !mask && !alphaTest && !opaqueTarget && keepBits == 0 && qw.materialOne;
        qw.step1 = static_cast<double>(edges.stepX[1]);
        qw.step2 = static_cast<double>(edges.stepX[2]);
        qw.invArea = t.invArea;
        qw.step1x4 = _mm_set1_pd(4 * qw.step1);
        qw.step2x4 = _mm_set1_pd(4 * qw.step2);
        qw.invAreaV = _mm_set1_pd(qw.invArea);
        qw.wV = _mm_set1_pd(qw.w);
        qw.widthV = _mm_set1_pd(qw.width);
        qw.heightV = _mm_set1_pd(qw.height);
    }
    // u is the same down each column when each weight it depends on is: the weight's edge is
    // vertical, or u does not change toward its vertex (the term is then a zero, whose sign,
    // whatever it is, gives the same floors and weights). Its columns are worked out once for the
    // rows filled here; other triangles' rows check their float u against the columns'.
    const bool uPerColumn =
        (t.d1[kTex0] == 0.0 || edges.dx[1] == 0) && (t.d2[kTex0] == 0.0 || edges.dx[2] == 0);
    const std::int64_t columnCount = std::int64_t{t.maxX} - t.minX + 1;
    QuickColumns* columns = nullptr;
    if (kClamped && kBlend != RasterSpanQuickBlend::kOther && wide && vPerRow && y1 > y0 &&
        columnCount <= kQuickColumns)
        columns = quickColumnsBuffer();
    const bool byColumns = columns != nullptr;
    QuickRowBlends* blends = nullptr;
    if (byColumns && uPerColumn) {
        // v's change per row, in texels: each weight moves by its edge's dx per row.
        const double vStep = (t.d1[kTex0 + 1] * static_cast<double>(edges.dx[1]) +
                              t.d2[kTex0 + 1] * static_cast<double>(edges.dx[2])) *
                             kSub * t.invArea * quickW(t) * sizes[1];
        if (std::fabs(vStep) < kQuickBlendStep) blends = quickRowBlendsBuffer();
        if (blends != nullptr) blends->reset();
    }
    if constexpr (kClamped && kBlend != RasterSpanQuickBlend::kOther) {
        if (byColumns) {
            // The edge values of column minX on row y0.
            const std::int64_t e1 =
                edges.dx[1] * (static_cast<std::int64_t>(y0) * kSub - t.y[2]) -
                edges.dy[1] * (static_cast<std::int64_t>(t.minX) * kSub - t.x[2]);
            const std::int64_t e2 =
                edges.dx[2] * (static_cast<std::int64_t>(y0) * kSub - t.y[0]) -
                edges.dy[2] * (static_cast<std::int64_t>(t.minX) * kSub - t.x[0]);
            quickWideColumns<kTexels>(qw, sampler,
                                      _mm_set_pd(static_cast<double>(e2), static_cast<double>(e1)),
                                      columnCount, *columns);
        }
    }
    for (int py = y0; py <= y1; ++py) {
        std::int64_t e[3], lo, hi;
        rows.next(e, lo, hi);
        if (lo > hi) continue;
        const std::int64_t off = lo - t.minX;
        // Whole numbers below 2^52: the sums are exact, as the integer ones are.
        __m128d edge = _mm_set_pd(static_cast<double>(e[2] + edges.stepX[2] * off),
                                  static_cast<double>(e[1] + edges.stepX[1] * off));
        // The row's v, when it is the same for the whole row.
        QuickAxis rowY{0, 0.0f};
        std::int32_t rowY0 = 0, rowY1 = 0;
        if (kTexels != QuickTexels::kNone && vPerRow) {
            const __m128d l = _mm_mul_pd(edge, invArea);
            const __m128 c = uv.at(_mm_unpacklo_pd(l, l), _mm_unpackhi_pd(l, l), w);
            rowY = quickAxis(_mm_cvtss_f32(_mm_shuffle_ps(c, c, 1)), sizes[1], kLinear);
            rowY0 = kClamped
                        ? quickClamp(rowY.i, sampler.height - 1)
                        : quickAddress(rowY.i, sampler.height, sampler.maskV, sampler.addressV);
            rowY1 = kClamped
                        ? quickClamp(rowY.i + 1, sampler.height - 1)
                        : quickAddress(rowY.i + 1, sampler.height, sampler.maskV, sampler.addressV);
        }
        std::uint8_t* p =
            target + static_cast<std::size_t>(py) * pitch + static_cast<std::size_t>(lo) * 4;
        // The next rows of a triangle mostly lie below this one: their target lines are asked
        // for now, as the row-by-row stride hides them from the hardware's own prefetch.
        if (py + kQuickPrefetchRows <= y1) {
            const std::uint8_t* ahead = p + kQuickPrefetchRows * pitch;
            const std::int64_t bytes = (hi - lo + 1) * 4;
            for (std::int64_t at = 0; at < bytes; at += 64)
                _mm_prefetch(reinterpret_cast<const char*>(ahead + at), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ahead + bytes - 1), _MM_HINT_T0);
        }
        std::int64_t px = lo;
        if constexpr (kWideKinds) {
            if (byColumns && flat && qw.plain)
                px += quickWideRun<kTexels, kBlend, true, true, true, true>(
                    qw, sampler, {rowY0, rowY1, rowY.w}, edge, p, hi - lo + 1, columns, off,
                    !uPerColumn, blends);
            else if (byColumns && flat)
                px += quickWideRun<kTexels, kBlend, true, true, true>(
                    qw, sampler, {rowY0, rowY1, rowY.w}, edge, p, hi - lo + 1, columns, off,
                    !uPerColumn, blends);
            else if (byColumns)
                px += quickWideRun<kTexels, kBlend, true, true>(qw, sampler, {rowY0, rowY1, rowY.w},
                                                                edge, p, hi - lo + 1, columns, off,
                                                                !uPerColumn, blends);
            else if (wide && (vPerRow || kTexels == QuickTexels::kNone))
                px += quickWideRun<kTexels, kBlend, true>(qw, sampler, {rowY0, rowY1, rowY.w}, edge,
                                                          p, hi - lo + 1);
            else if (wide)
                px += quickWideRun<kTexels, kBlend, false>(qw, sampler, {}, edge, p, hi - lo + 1);
        }
        for (; px <= hi; ++px, p += 4, edge = _mm_add_pd(edge, step)) {
            const __m128d l = _mm_mul_pd(edge, invArea);
            const __m128d l1 = _mm_unpacklo_pd(l, l), l2 = _mm_unpackhi_pd(l, l);
            if (!flat) colour = quickColour(bg, ra, l1, l2, w);
            __m128 tex = spanOne();
            if constexpr (kTexels != QuickTexels::kNone) {
                const __m128 c = uv.at(l1, l2, w);
                QuickAxis x, y;
                std::int32_t ax0, ax1, ay0, ay1;
                if (vPerRow) {
                    x = quickAxis(_mm_cvtss_f32(c), sizes[0], kLinear);
                    y = rowY;
                    ay0 = rowY0;
                    ay1 = rowY1;
                } else {
                    quickAxes(c, sampler.size, kLinear, x, y);
                    if constexpr (kClamped) {
                        ay0 = quickClamp(y.i, sampler.height - 1);
                        ay1 = quickClamp(y.i + 1, sampler.height - 1);
                    } else {
                        ay0 = quickAddress(y.i, sampler.height, sampler.maskV, sampler.addressV);
                        ay1 = kLinear ? quickAddress(y.i + 1, sampler.height, sampler.maskV,
                                                     sampler.addressV)
                                      : 0;
                    }
                }
                if constexpr (kClamped) {
                    ax0 = quickClamp(x.i, sampler.width - 1);
                    ax1 = quickClamp(x.i + 1, sampler.width - 1);
                } else {
                    ax0 = quickAddress(x.i, sampler.width, sampler.maskU, sampler.addressU);
                    ax1 = kLinear ? quickAddress(x.i + 1, sampler.width, sampler.maskU,
                                                 sampler.addressU)
                                  : 0;
                }
                if constexpr (kTexels == QuickTexels::kClampUnpacked) {
                    tex =
                        quickLerp(sampler.unpacked(ax0, ay0), sampler.unpacked(ax1, ay0),
                                  sampler.unpacked(ax0, ay1), sampler.unpacked(ax1, ay1), x.w, y.w);
                } else if constexpr (kTexels == QuickTexels::kClampBytes) {
                    tex = quickLerp(sampler.fromBytes(ax0, ay0), sampler.fromBytes(ax1, ay0),
                                    sampler.fromBytes(ax0, ay1), sampler.fromBytes(ax1, ay1), x.w,
                                    y.w);
                } else if constexpr (kTexels == QuickTexels::kLinear) {
                    tex = quickLerp(sampler.texel(ax0, ay0), sampler.texel(ax1, ay0),
                                    sampler.texel(ax0, ay1), sampler.texel(ax1, ay1), x.w, y.w);
                } else {
                    tex = sampler.texel(ax0, ay0);
                }
            }
            if (mask) tex = spanMergeAlpha(spanOne(), tex);
            const __m128 s = spanClamp01(_mm_mul_ps(_mm_mul_ps(tex, colour), material));
            if (alphaTest) {
                const auto a =
                    static_cast<std::uint8_t>(_mm_cvtss_f32(spanSplatAlpha(s)) * 255.0f + 0.5f);
                if (!rasterCompare(alphaFunc, a, alphaRef)) continue;
            }
            if constexpr (kBlend == RasterSpanQuickBlend::kOther) {
                spanWrite(plan, p, s);
                continue;
            }
            std::uint32_t old;
            std::memcpy(&old, p, 4);
            std::uint32_t word;
            if constexpr (kBlend == RasterSpanQuickBlend::kAlpha) {
                __m128 d = spanUnpack(old, false);
                if (opaqueTarget) d = spanMergeAlpha(d, spanOne());
                const __m128 a = spanSplatAlpha(s);
                word = spanToWord(spanClamp01(
                    _mm_add_ps(_mm_mul_ps(s, a), _mm_mul_ps(d, _mm_sub_ps(spanOne(), a)))));
            } else {
                word = spanToWord(s);
            }
            if (opaqueTarget) word |= 0xFF000000u;
            word = (old & keepBits) | (word & ~keepBits);
            std::memcpy(p, &word, 4);
        }
    }
}

using QuickRowsFn = void (*)(const RasterSpanPlan&, const RasterItem&, const QuickSampler&, int,
                             int);

template <QuickTexels kTexels>
QuickRowsFn quickPickBlend(RasterSpanQuickBlend blend) {
    switch (blend) {
        case RasterSpanQuickBlend::kOff:
            return &quickRows<kTexels, RasterSpanQuickBlend::kOff>;
        case RasterSpanQuickBlend::kAlpha:
            return &quickRows<kTexels, RasterSpanQuickBlend::kAlpha>;
        default:
            return &quickRows<kTexels, RasterSpanQuickBlend::kOther>;
    }
}

// Whether stepping the triangle's edge values in doubles stays exact over its pixels.
bool quickEdgesExact(const RasterItem& t, const RasterEdges& edges) {
    double reach = 0;
    for (int a = 0; a < 3; ++a) {
        const double xs[2] = {static_cast<double>(t.minX) * kSub - static_cast<double>(t.x[a]),
                              static_cast<double>(t.maxX) * kSub - static_cast<double>(t.x[a])};
        const double ys[2] = {static_cast<double>(t.minY) * kSub - static_cast<double>(t.y[a]),
                              static_cast<double>(t.maxY) * kSub - static_cast<double>(t.y[a])};
        for (double v : {xs[0], xs[1], ys[0], ys[1]}) reach = std::max(reach, std::fabs(v));
    }
    for (int k = 0; k < 3; ++k) {
        const double bound = (std::fabs(static_cast<double>(edges.dx[k])) +
                              std::fabs(static_cast<double>(edges.dy[k]))) *
                             (reach + 4 * kSub);
        if (!(bound < kQuickEdgeLimit)) return false;
    }
    return true;
}

}  // namespace

bool rasterSpanQuickTriangle(const RasterSpanPlan& plan, const RasterItem& t, int y0, int y1) {
    if (!plan.quick) return false;
    // 1/w must be the same over the whole triangle (2D draws through a camera have a w of their
    // own, the same at every vertex).
    if (!(t.d1[kAttrInvW] == 0.0 && t.d2[kAttrInvW] == 0.0)) return false;
    if (!quickEdgesExact(t, rasterTriangleEdges(t))) return false;
    QuickSampler sampler;
    QuickRowsFn fn = quickPickBlend<QuickTexels::kNone>(plan.quickBlend);
    if (plan.quickSample) {
        const RasterSpanSampler& s = plan.samplers[0];
        if (!sampler.init(s)) return false;
        // Texel coordinates of every pixel well inside the range the floors handle.
        QuickPair uv;
        uv.set(t, kTex0, kTex0 + 1);
        alignas(16) double reach[2];
        const __m128d w = _mm_set1_pd(std::fabs(quickW(t)));
        _mm_store_pd(reach, _mm_mul_pd(_mm_mul_pd(uv.reach(), w), sampler.size));
        if (!(reach[0] < kQuickCoordinateLimit) || !(reach[1] < kQuickCoordinateLimit))
            return false;
        const bool clamped = s.addressU == D3DTADDRESS_CLAMP && s.addressV == D3DTADDRESS_CLAMP;
        if (!s.magLinear)
            fn = quickPickBlend<QuickTexels::kPoint>(plan.quickBlend);
        else if (!clamped)
            fn = quickPickBlend<QuickTexels::kLinear>(plan.quickBlend);
        else if (s.texels != nullptr)
            fn = quickPickBlend<QuickTexels::kClampUnpacked>(plan.quickBlend);
        else
            fn = quickPickBlend<QuickTexels::kClampBytes>(plan.quickBlend);
    }
    fn(plan, t, sampler, y0, y1);
    return true;
}

}  // namespace d3d9::raster::detail

#else

namespace d3d9::raster::detail {
bool rasterSpanQuickTriangle(const RasterSpanPlan&, const RasterItem&, int, int) { return false; }
}  // namespace d3d9::raster::detail

#endif
