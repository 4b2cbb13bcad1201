// The quick fill four pixels at a time: each register holds one channel (or one value) of four
// neighbouring pixels of a row, so that every operation of the per-pixel path runs once for
// four pixels, lane by lane with the same rounding. It takes rows whose v is the same along the
// row, textures read linear and clamped (unpacked or from A8R8G8B8 / X8R8G8B8 bytes, no sRGB)
// or none, and no blending or SRCALPHA / INVSRCALPHA. Only raster_span_quick.cpp and its test
// include this.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/d3d9/raster_span_quick.h"

namespace d3d9::raster::detail {

// A triangle's values for the four-pixel fill.
struct QuickWide {
    // u = ((a0 + d1 l1) + d2 l2) w, v, and the colour channels (blue first) the same way: a0,
    // d1 and d2, each in both lanes.
    __m128d u[3] = {}, v[3] = {};
    __m128d colour[4][3] = {};
    bool flat = false;
    __m128 flatColour[4];  // each channel of the clamped colour, in every lane
    __m128 material[4];
    bool colourOne = false, materialOne = false;  // the colour, the material all ones
    // No mask, alpha test or opaque target, every byte written and the material all ones.
    bool plain = false;
    double w = 1, width = 0, height = 0;  // w, and the texture's size
    bool mask = false, alphaTest = false, opaqueTarget = false;
    DWORD alphaFunc = 0;
    std::int32_t alphaRef = 0;
    std::uint32_t keepBits = 0;
    double step1 = 0, step2 = 0, invArea = 0;  // edge steps per pixel, 1 / area
    // In both lanes: four edge steps, 1 / area, w and the texture's size.
    __m128d step1x4 = _mm_setzero_pd(), step2x4 = _mm_setzero_pd(), invAreaV = _mm_setzero_pd();
    __m128d wV = _mm_setzero_pd(), widthV = _mm_setzero_pd(), heightV = _mm_setzero_pd();
};

// The row's values when v does not change along it: the two texel rows and the lower one's
// weight.
struct QuickWideRow {
    std::int32_t y0 = 0, y1 = 0;
    float wy = 0;
};

inline __m128d quickWideAt(const __m128d v[3], __m128d l1, __m128d l2, __m128d w) {
    return _mm_mul_pd(_mm_add_pd(_mm_add_pd(v[0], _mm_mul_pd(v[1], l1)), _mm_mul_pd(v[2], l2)), w);
}

// Four values (two pairs of doubles) as floats.
inline __m128 quickWideFloats(__m128d a, __m128d b) {
    return _mm_movelh_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b));
}

// max(0, min(v, last)) on four whole numbers.
inline __m128i quickWideClamp(__m128i v, __m128i last) {
    v = _mm_and_si128(v, _mm_cmpgt_epi32(v, _mm_set1_epi32(-1)));
    const __m128i over = _mm_cmpgt_epi32(v, last);
    return _mm_or_si128(_mm_and_si128(over, last), _mm_andnot_si128(over, v));
}

// Four coordinates in texels (u * size - 0.5) as their clamped texel pairs and upper weights.
// The pairs are stored shifted left by `shift` (byte offsets of texels of 1 << shift bytes).
[[gnu::always_inline]] inline void quickWideAxis(__m128 u, __m128d size, __m128i last,
                                                 std::int32_t i0[4], std::int32_t i1[4], __m128& w,
                                                 int shift = 0) {
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d a = _mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(u), size), half);
    const __m128d b = _mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(u, u)), size), half);
    const __m128d fa = quickFloor(a), fb = quickFloor(b);
    w = _mm_movelh_ps(_mm_cvtpd_ps(_mm_sub_pd(a, fa)), _mm_cvtpd_ps(_mm_sub_pd(b, fb)));
    const __m128i i = _mm_unpacklo_epi64(_mm_cvttpd_epi32(fa), _mm_cvttpd_epi32(fb));
    _mm_store_si128(reinterpret_cast<__m128i*>(i0),
                    _mm_sll_epi32(quickWideClamp(i, last), _mm_cvtsi32_si128(shift)));
    _mm_store_si128(reinterpret_cast<__m128i*>(i1),
                    _mm_sll_epi32(quickWideClamp(_mm_add_epi32(i, _mm_set1_epi32(1)), last),
                                  _mm_cvtsi32_si128(shift)));
}

// A lane of v in every lane.
template <int i>
[[gnu::always_inline]] inline __m128 quickWideLane(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(i, i, i, i));
}

// A pixel's linear sample from unpacked texel rows r0, r1 at byte offsets o0, o1, with its
// weights (1 - wx, wx, 1 - wy, wy) in every lane.
[[gnu::always_inline]] inline __m128 quickWideSample(const std::uint8_t* r0, const std::uint8_t* r1,
                                                     std::int32_t o0, std::int32_t o1, __m128 ux,
                                                     __m128 wx, __m128 uy, __m128 wy) {
    const auto at = [](const std::uint8_t* row, std::int32_t offset) {
        return _mm_load_ps(reinterpret_cast<const float*>(row + offset));
    };
    const __m128 top = _mm_add_ps(_mm_mul_ps(at(r0, o0), ux), _mm_mul_ps(at(r0, o1), wx));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(at(r1, o0), ux), _mm_mul_ps(at(r1, o1), wx));
    return _mm_add_ps(_mm_mul_ps(top, uy), _mm_mul_ps(bottom, wy));
}

// Four bytes (as whole numbers) / 255 as floats. The product by 1/255 in doubles rounds to the
// float quotient for every byte (a byte / 255 repeats its eight bits, so it never lies near a
// float's halfway point), without a division.
inline __m128 quickWideUnit(__m128i bytes) {
    const __m128d inverse = _mm_set1_pd(1.0 / 255.0);
    const __m128d lo = _mm_mul_pd(_mm_cvtepi32_pd(bytes), inverse);
    const __m128d hi = _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(bytes, 0xEE)), inverse);
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

// Four colour words as channels in 0..1 (blue, green, red, alpha).
inline void quickWideUnpack(__m128i words, __m128 out[4]) {
    const __m128i byte = _mm_set1_epi32(0xFF);
    out[0] = spanUnit(_mm_and_si128(words, byte));
    out[1] = spanUnit(_mm_and_si128(_mm_srli_epi32(words, 8), byte));
    out[2] = spanUnit(_mm_and_si128(_mm_srli_epi32(words, 16), byte));
    out[3] = spanUnit(_mm_srli_epi32(words, 24));
}

// Four clamped channels as bytes of colour words.
inline __m128i quickWidePack(const __m128 c[4]) {
    const __m128 scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    __m128i word = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        const __m128i b = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c[k], scale), half));
        word = _mm_or_si128(word, _mm_slli_epi32(b, 8 * k));
    }
    return word;
}

// The lanes whose alpha byte passes the alpha test.
inline __m128i quickWideAlphaPass(__m128 alpha, DWORD func, std::int32_t ref) {
    const __m128i a =
        _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(alpha, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i r = _mm_set1_epi32(ref);
    const __m128i all = _mm_set1_epi32(-1);
    switch (func) {
        case D3DCMP_NEVER:
            return _mm_setzero_si128();
        case D3DCMP_LESS:
            return _mm_cmplt_epi32(a, r);
        case D3DCMP_EQUAL:
            return _mm_cmpeq_epi32(a, r);
        case D3DCMP_LESSEQUAL:
            return _mm_xor_si128(_mm_cmpgt_epi32(a, r), all);
        case D3DCMP_GREATER:
            return _mm_cmpgt_epi32(a, r);
        case D3DCMP_NOTEQUAL:
            return _mm_xor_si128(_mm_cmpeq_epi32(a, r), all);
        case D3DCMP_GREATEREQUAL:
            return _mm_xor_si128(_mm_cmplt_epi32(a, r), all);
        default:
            return all;
    }
}

// The texels of one corner for four pixels (A8R8G8B8 or X8R8G8B8 bytes at rows y and byte
// offsets x), as channels.
[[gnu::always_inline]] inline void quickWideCorner(const QuickSampler& s, const std::int32_t y[4],
                                                   const std::int32_t x[4], __m128 out[4]) {
    std::int32_t w[4];
    for (int i = 0; i < 4; ++i)
        std::memcpy(&w[i], s.bits + static_cast<std::size_t>(y[i]) * s.pitch + x[i], 4);
    __m128i words = _mm_setr_epi32(w[0], w[1], w[2], w[3]);
    if (s.opaque) words = _mm_or_si128(words, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    quickWideUnpack(words, out);
}

// The first n (1 to 3) words at p, the other lanes zero; read in register-sized pieces, so that
// no store of smaller parts is read back as one load.
inline __m128i quickWideLoadWords(const std::uint8_t* p, std::int64_t n) {
    std::int32_t last;
    if (n == 2) return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    if (n == 1) {
        std::memcpy(&last, p, 4);
        return _mm_cvtsi32_si128(last);
    }
    std::memcpy(&last, p + 8, 4);
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_cvtsi32_si128(last));
}

// Writes the first n (1 to 3) words of v to p.
inline void quickWideStoreWords(std::uint8_t* p, __m128i v, std::int64_t n) {
    if (n == 1) {
        const std::int32_t first = _mm_cvtsi128_si32(v);
        std::memcpy(p, &first, 4);
        return;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    if (n == 3) {
        const std::int32_t last = _mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v));
        std::memcpy(p + 8, &last, 4);
    }
}

// Texel offsets in bytes: unpacked texels are 16 bytes, in-place ones 4.
template <QuickTexels kTexels>
constexpr int kQuickWideShift = kTexels == QuickTexels::kClampUnpacked ? 4 : 2;

// A triangle's u worked out once per column from one of its rows: the float u, the texel pair's
// byte offsets and the weights, from column minX on. Where u is the same down each column
// (axis-aligned quads) every row reads them as they are; otherwise a row reads them where its
// own float u equals the column's (the pair and weights are a function of that float alone) and
// works the rest out. Six columns past the last are filled too (clamped offsets): for a row's
// last group of four, whose lanes past the row are worked out and not written, and for the row
// blends, which fill whole groups from where a row starts.
constexpr int kQuickColumns = 2048;
constexpr int kQuickColumnsPast = 12;
struct QuickColumns {
    alignas(16) float uf[kQuickColumns + kQuickColumnsPast];
    alignas(16) float w[kQuickColumns + kQuickColumnsPast];
    alignas(16) float u[kQuickColumns + kQuickColumnsPast];  // 1 - w
    alignas(16) std::int32_t o0[kQuickColumns + kQuickColumnsPast];
    alignas(16) std::int32_t o1[kQuickColumns + kQuickColumnsPast];
};

// Texel rows blended across the columns (t0 (1 - w) + t1 w per column and channel, as a sample
// blends them before its vertical step), kept for the rows of one fill: an output row that reads
// a texel row the row before read too, with the same columns, reads its blend back. Two rows are
// kept, the pair a row reads.
struct QuickRowBlends {
    struct Slot {
        std::int32_t row = -1;
        std::int64_t lo = 0, hi = 0;  // columns [lo, hi) hold the row's blend
        alignas(16) float channel[4][kQuickColumns + kQuickColumnsPast];
    };
    Slot slots[2];
    int next = 0;
    void reset() { slots[0].row = slots[1].row = -1; }
};

// Fills the first count + 6 columns from the edge values (E1, E2) of the triangle's first column
// on one of its rows (any row gives the same u there).
template <QuickTexels kTexels>
[[gnu::always_inline]] inline void quickWideColumns(const QuickWide& q, const QuickSampler& s,
                                                    __m128d edge, std::int64_t count,
                                                    QuickColumns& out) {
    alignas(16) double e[2];
    _mm_store_pd(e, edge);
    __m128d e1a = _mm_set_pd(e[0] + q.step1, e[0]);
    __m128d e1b = _mm_set_pd(e[0] + 3 * q.step1, e[0] + 2 * q.step1);
    __m128d e2a = _mm_set_pd(e[1] + q.step2, e[1]);
    __m128d e2b = _mm_set_pd(e[1] + 3 * q.step2, e[1] + 2 * q.step2);
    const __m128d step1 = q.step1x4, step2 = q.step2x4;
    const __m128d invArea = q.invAreaV, w = q.wV, width = q.widthV;
    const __m128i lastX = _mm_set1_epi32(s.width - 1);
    for (std::int64_t c = 0; c < count + 6; c += 4) {
        const __m128d l1a = _mm_mul_pd(e1a, invArea), l1b = _mm_mul_pd(e1b, invArea);
        const __m128d l2a = _mm_mul_pd(e2a, invArea), l2b = _mm_mul_pd(e2b, invArea);
        e1a = _mm_add_pd(e1a, step1);
        e1b = _mm_add_pd(e1b, step1);
        e2a = _mm_add_pd(e2a, step2);
        e2b = _mm_add_pd(e2b, step2);
        __m128 wx;
        const __m128 u =
            quickWideFloats(quickWideAt(q.u, l1a, l2a, w), quickWideAt(q.u, l1b, l2b, w));
        _mm_store_ps(out.uf + c, u);
        quickWideAxis(u, width, lastX, out.o0 + c, out.o1 + c, wx, kQuickWideShift<kTexels>);
        _mm_store_ps(out.w + c, wx);
        _mm_store_ps(out.u + c, _mm_sub_ps(_mm_set1_ps(1.0f), wx));
    }
}

// Blends texel row `row` across columns [from, from + 4n) covering [from, to).
template <QuickTexels kTexels>
void quickWideBlendRow(const QuickSampler& s, const QuickColumns& columns, std::int32_t row,
                       std::int64_t from, std::int64_t to, QuickRowBlends::Slot& out) {
    for (std::int64_t c = from; c < to; c += 4) {
        const __m128 ux = _mm_loadu_ps(columns.u + c), wx = _mm_loadu_ps(columns.w + c);
        __m128 a[4], b[4];
        if constexpr (kTexels == QuickTexels::kClampUnpacked) {
            const auto* texels = reinterpret_cast<const std::uint8_t*>(s.texels) +
                                 static_cast<std::size_t>(row) * s.width * 16;
            for (int i = 0; i < 4; ++i) {
                a[i] = _mm_load_ps(reinterpret_cast<const float*>(texels + columns.o0[c + i]));
                b[i] = _mm_load_ps(reinterpret_cast<const float*>(texels + columns.o1[c + i]));
            }
            _MM_TRANSPOSE4_PS(a[0], a[1], a[2], a[3]);
            _MM_TRANSPOSE4_PS(b[0], b[1], b[2], b[3]);
        } else {
            const std::int32_t rows[4] = {row, row, row, row};
            quickWideCorner(s, rows, columns.o0 + c, a);
            quickWideCorner(s, rows, columns.o1 + c, b);
        }
        for (int k = 0; k < 4; ++k)
            _mm_storeu_ps(out.channel[k] + c,
                          _mm_add_ps(_mm_mul_ps(a[k], ux), _mm_mul_ps(b[k], wx)));
    }
}

// The slot holding texel row `row` blended over columns [from, to) at least; never `keep`.
template <QuickTexels kTexels>
const QuickRowBlends::Slot& quickWideRowBlend(QuickRowBlends& blends, const QuickSampler& s,
                                              const QuickColumns& columns, std::int32_t row,
                                              std::int64_t from, std::int64_t to,
                                              const QuickRowBlends::Slot* keep) {
    const auto filled = [](std::int64_t a, std::int64_t b) { return a + (b - a + 3) / 4 * 4; };
    for (QuickRowBlends::Slot& slot : blends.slots) {
        if (slot.row != row) continue;
        if (from < slot.lo) {
            quickWideBlendRow<kTexels>(s, columns, row, from, slot.lo, slot);
            slot.lo = from;
        }
        if (to > slot.hi) {
            quickWideBlendRow<kTexels>(s, columns, row, slot.hi, to, slot);
            slot.hi = filled(slot.hi, to);
        }
        return slot;
    }
    QuickRowBlends::Slot* slot = &blends.slots[blends.next];
    if (slot == keep) slot = &blends.slots[blends.next ^ 1];
    blends.next = static_cast<int>(slot - blends.slots) ^ 1;
    slot->row = row;
    quickWideBlendRow<kTexels>(s, columns, row, from, to, *slot);
    slot->lo = from;
    slot->hi = filled(from, to);
    return *slot;
}

// Fills count pixels of a row from p in groups of four, with edge holding the edge values (E1,
// E2) of the first; answers count. The last group may be short: its lanes past the row are
// worked out (their texel indices clamped like any) but neither read from nor written to the
// target.
// kRowV: v is the same along the row (row holds its texel rows); otherwise each pixel's v is
// worked out as its u is. kColumns: u comes from columns, from column `column` on, as they are
// or (checkColumns) where the row's float u equals theirs. kFlat: the triangle's colour is flat
// (q.flat), so the fill has no interpolation of it. kPlain: q.plain holds, so the fill has
// no test of those states per group (a colour of ones is multiplied, which changes no bit).
template <QuickTexels kTexels, RasterSpanQuickBlend kBlend, bool kRowV, bool kColumns = false,
          bool kFlat = false, bool kPlain = false>
[[gnu::always_inline]] inline std::int64_t quickWideRun(
    const QuickWide& q, const QuickSampler& s, const QuickWideRow& row, __m128d edge,
    std::uint8_t* p, std::int64_t count, const QuickColumns* columns = nullptr,
    std::int64_t column = 0, bool checkColumns = false, QuickRowBlends* blends = nullptr) {
    static_assert(!kPlain || kTexels == QuickTexels::kNone ||
                      kTexels == QuickTexels::kClampUnpacked || kTexels == QuickTexels::kClampBytes,
                  "a plain fill's texels lie in 0..1");
    // Locals: writes through p cannot change them, so they are not read again per group.
    const bool flat = kFlat || q.flat, colourOne = !kPlain && q.colourOne;
    const bool materialOne = kPlain || q.materialOne, mask = !kPlain && q.mask;
    const bool alphaTest = !kPlain && q.alphaTest, opaqueTarget = !kPlain && q.opaqueTarget;
    alignas(16) double e[2];
    _mm_store_pd(e, edge);
    // Edge values of pixels 0, 1 and 2, 3 of the group: whole numbers, so the sums are exact.
    __m128d e1a = _mm_set_pd(e[0] + q.step1, e[0]);
    __m128d e1b = _mm_set_pd(e[0] + 3 * q.step1, e[0] + 2 * q.step1);
    __m128d e2a = _mm_set_pd(e[1] + q.step2, e[1]);
    __m128d e2b = _mm_set_pd(e[1] + 3 * q.step2, e[1] + 2 * q.step2);
    const __m128d step1 = q.step1x4, step2 = q.step2x4;
    const __m128d invArea = q.invAreaV, w = q.wV, width = q.widthV, height = q.heightV;
    const __m128i lastX = _mm_set1_epi32(s.width - 1), lastY = _mm_set1_epi32(s.height - 1);
    const __m128 ones = _mm_set1_ps(1.0f);
    // u = ((a0 + d1 l1) + d2 l2) w: where l1 is the same along the row (its edge is horizontal),
    // a0 + d1 l1 is too, and it is worked out once; a w of 1 leaves the product as it is.
    const bool rowL1 = q.step1 == 0.0, wOne = q.w == 1.0;
    const __m128d l1Row = _mm_mul_pd(e1a, invArea);
    const __m128d uRow = _mm_add_pd(q.u[0], _mm_mul_pd(q.u[1], l1Row));
    const __m128d uD2 = q.u[2];
    const auto uOf = [&](__m128d l1, __m128d l2) {
        if (!rowL1) return quickWideAt(q.u, l1, l2, w);
        const __m128d v = _mm_add_pd(uRow, _mm_mul_pd(uD2, l2));
        return wOne ? v : _mm_mul_pd(v, w);
    };
    alignas(16) std::int32_t y0[4] = {row.y0, row.y0, row.y0, row.y0};
    alignas(16) std::int32_t y1[4] = {row.y1, row.y1, row.y1, row.y1};
    __m128 wy = _mm_set1_ps(row.wy);
    const __m128i keep = _mm_set1_epi32(kPlain ? 0 : static_cast<int>(q.keepBits));
    const std::int64_t groups = (count + 3) / 4;
    // The pixels' weights are read only for u off the columns, v off the row or the colour.
    const bool needWeights = !(kColumns && kRowV && flat && !checkColumns);
    // l1 as well, unless u alone would read it and l1 holds along the row (uRow has it then).
    const bool needL1 = needWeights && !(kRowV && flat && rowL1);
    const __m128d zero = _mm_setzero_pd();
    // Rows blended across the columns once, when u is the columns' on every row.
    constexpr bool kBlends =
        kColumns && kRowV &&
        (kTexels == QuickTexels::kClampUnpacked || kTexels == QuickTexels::kClampBytes);
    const float* blendTop[4] = {};
    const float* blendBottom[4] = {};
    if constexpr (kBlends) {
        if (blends != nullptr) {
            const QuickRowBlends::Slot& a = quickWideRowBlend<kTexels>(
                *blends, s, *columns, row.y0, column, column + 4 * groups, nullptr);
            const QuickRowBlends::Slot& b = quickWideRowBlend<kTexels>(
                *blends, s, *columns, row.y1, column, column + 4 * groups, &a);
            for (int k = 0; k < 4; ++k) {
                blendTop[k] = a.channel[k] + column;
                blendBottom[k] = b.channel[k] + column;
            }
        }
    }
    // The row's texel rows and upper weight, when they hold along the row.
    const __m128 uyRow = _mm_sub_ps(ones, wy);
    const std::uint8_t* rowTop = nullptr;
    const std::uint8_t* rowBottom = nullptr;
    if constexpr (kRowV && kTexels == QuickTexels::kClampUnpacked) {
        const auto* texels = reinterpret_cast<const std::uint8_t*>(s.texels);
        const std::size_t rowBytes = static_cast<std::size_t>(s.width) * 16;
        rowTop = texels + static_cast<std::size_t>(row.y0) * rowBytes;
        rowBottom = texels + static_cast<std::size_t>(row.y1) * rowBytes;
    }
    for (std::int64_t g = 0; g < groups; ++g, p += 16) {
        std::uint8_t* const dst = p;
        const std::int64_t left = count - 4 * g;
        __m128d l1a = zero, l1b = zero, l2a = zero, l2b = zero;
        if (needL1) {
            l1a = _mm_mul_pd(e1a, invArea);
            l1b = _mm_mul_pd(e1b, invArea);
            e1a = _mm_add_pd(e1a, step1);
            e1b = _mm_add_pd(e1b, step1);
        }
        if (needWeights) {
            l2a = _mm_mul_pd(e2a, invArea);
            l2b = _mm_mul_pd(e2b, invArea);
            e2a = _mm_add_pd(e2a, step2);
            e2b = _mm_add_pd(e2b, step2);
        }

        __m128 t[4];
        if constexpr (kTexels == QuickTexels::kNone) {
            t[0] = t[1] = t[2] = t[3] = ones;
        } else if (kBlends && blends != nullptr) {
            const __m128 uy = uyRow;
            for (int k = 0; k < 4; ++k)
                t[k] = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(blendTop[k] + 4 * g), uy),
                                  _mm_mul_ps(_mm_loadu_ps(blendBottom[k] + 4 * g), wy));
            if (mask) t[0] = t[1] = t[2] = ones;
        } else {
            alignas(16) std::int32_t xs0[4], xs1[4];
            const std::int32_t* x0 = xs0;
            const std::int32_t* x1 = xs1;
            __m128 wx = ones;  // both set below; the initial value only quiets a compiler
            __m128 ux = ones;
            bool cached = false;
            __m128 u = ones;
            if constexpr (kColumns) {
                const std::int64_t c = column + 4 * g;
                cached = true;
                if (checkColumns) {
                    u = quickWideFloats(uOf(l1a, l2a), uOf(l1b, l2b));
                    cached = _mm_movemask_ps(_mm_cmpneq_ps(u, _mm_loadu_ps(columns->uf + c))) == 0;
                }
                if (cached) {
                    wx = _mm_loadu_ps(columns->w + c);
                    ux = _mm_loadu_ps(columns->u + c);
                    x0 = columns->o0 + c;
                    x1 = columns->o1 + c;
                }
            } else {
                u = quickWideFloats(uOf(l1a, l2a), uOf(l1b, l2b));
            }
            if (!cached) {
                quickWideAxis(u, width, lastX, xs0, xs1, wx, kQuickWideShift<kTexels>);
                ux = _mm_sub_ps(ones, wx);
            }
            if constexpr (!kRowV)
                quickWideAxis(
                    quickWideFloats(quickWideAt(q.v, l1a, l2a, w), quickWideAt(q.v, l1b, l2b, w)),
                    height, lastY, y0, y1, wy);
            const __m128 uy = kRowV ? uyRow : _mm_sub_ps(ones, wy);
            if constexpr (kTexels == QuickTexels::kClampUnpacked) {
                // Unpacked texels are whole pixels already: each pixel's sample as the per-pixel
                // path takes it (from its texel rows, with its weights in every lane), then the
                // four samples turned into channels.
                __m128 xLow[4], xHigh[4], yLow[4], yHigh[4];
                xLow[0] = quickWideLane<0>(ux), xHigh[0] = quickWideLane<0>(wx);
                xLow[1] = quickWideLane<1>(ux), xHigh[1] = quickWideLane<1>(wx);
                xLow[2] = quickWideLane<2>(ux), xHigh[2] = quickWideLane<2>(wx);
                xLow[3] = quickWideLane<3>(ux), xHigh[3] = quickWideLane<3>(wx);
                const std::uint8_t* r0[4];
                const std::uint8_t* r1[4];
                if constexpr (kRowV) {
                    for (int i = 0; i < 4; ++i) {
                        r0[i] = rowTop;
                        r1[i] = rowBottom;
                        yLow[i] = uy;
                        yHigh[i] = wy;
                    }
                } else {
                    const auto* texels = reinterpret_cast<const std::uint8_t*>(s.texels);
                    const std::size_t rowBytes = static_cast<std::size_t>(s.width) * 16;
                    for (int i = 0; i < 4; ++i) {
                        r0[i] = texels + static_cast<std::size_t>(y0[i]) * rowBytes;
                        r1[i] = texels + static_cast<std::size_t>(y1[i]) * rowBytes;
                    }
                    yLow[0] = quickWideLane<0>(uy), yHigh[0] = quickWideLane<0>(wy);
                    yLow[1] = quickWideLane<1>(uy), yHigh[1] = quickWideLane<1>(wy);
                    yLow[2] = quickWideLane<2>(uy), yHigh[2] = quickWideLane<2>(wy);
                    yLow[3] = quickWideLane<3>(uy), yHigh[3] = quickWideLane<3>(wy);
                }
                for (int i = 0; i < 4; ++i)
                    t[i] = quickWideSample(r0[i], r1[i], x0[i], x1[i], xLow[i], xHigh[i], yLow[i],
                                           yHigh[i]);
                _MM_TRANSPOSE4_PS(t[0], t[1], t[2], t[3]);
            } else {
                __m128 t00[4], t10[4], t01[4], t11[4];
                quickWideCorner(s, y0, x0, t00);
                quickWideCorner(s, y0, x1, t10);
                quickWideCorner(s, y1, x0, t01);
                quickWideCorner(s, y1, x1, t11);
                for (int k = 0; k < 4; ++k) {
                    const __m128 top = _mm_add_ps(_mm_mul_ps(t00[k], ux), _mm_mul_ps(t10[k], wx));
                    const __m128 bottom =
                        _mm_add_ps(_mm_mul_ps(t01[k], ux), _mm_mul_ps(t11[k], wx));
                    t[k] = _mm_add_ps(_mm_mul_ps(top, uy), _mm_mul_ps(bottom, wy));
                }
            }
            if (mask) t[0] = t[1] = t[2] = ones;
        }

        __m128 c[4];
        for (int k = 0; k < 4; ++k) {
            __m128 v = q.flatColour[k];
            if (!flat) {
                v = quickWideFloats(quickWideAt(q.colour[k], l1a, l2a, w),
                                    quickWideAt(q.colour[k], l1b, l2b, w));
                v = spanClamp01(spanFiniteOrZero(v));
            }
            // A factor of 1 leaves a float as it is: those products are skipped.
            __m128 x = colourOne ? t[k] : _mm_mul_ps(t[k], v);
            if (!materialOne) x = _mm_mul_ps(x, q.material[k]);
            // A plain fill's factors are all at least +0 (the clamped kinds' texels, the
            // weights, the clamped colour), which the lower bound leaves as they are.
            c[k] = kPlain ? _mm_min_ps(x, ones) : spanClamp01(x);
        }

        __m128i pass = _mm_set1_epi32(-1);
        if (alphaTest) pass = quickWideAlphaPass(c[3], q.alphaFunc, q.alphaRef);
        const __m128i old = left < 4 ? quickWideLoadWords(dst, left)
                                     : _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        if constexpr (kBlend == RasterSpanQuickBlend::kAlpha) {
            __m128 d[4];
            quickWideUnpack(old, d);
            if (opaqueTarget) d[3] = ones;
            const __m128 a = c[3], ua = _mm_sub_ps(ones, a);
            // c, a, d in 0..1 keep the sum at most 1 + 2^-23, which packs to 255 as 1 does:
            // the clamp would change no byte.
            for (int k = 0; k < 4; ++k)
                c[k] = _mm_add_ps(_mm_mul_ps(c[k], a), _mm_mul_ps(d[k], ua));
        }
        __m128i word = quickWidePack(c);
        if (opaqueTarget) word = _mm_or_si128(word, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
        // Failing lanes keep every byte; the others the bytes the write mask leaves.
        const __m128i keepLane = _mm_or_si128(keep, _mm_xor_si128(pass, _mm_set1_epi32(-1)));
        const __m128i out =
            _mm_or_si128(_mm_and_si128(old, keepLane), _mm_andnot_si128(keepLane, word));
        if (left >= 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), out);
        } else {
            quickWideStoreWords(dst, out, left);
        }
    }
    return count;
}

}  // namespace d3d9::raster::detail
