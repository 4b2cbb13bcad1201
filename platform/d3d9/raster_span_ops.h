// Four-channel operations shared by the span path's fills: clamping, blending and the write,
// each lane computed as the per-pixel path computes that channel. Only the raster_span*.cpp
// files include this.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/d3d9/raster_span.h"
#include "platform/d3d9/raster_span_sample.h"

namespace d3d9::raster::detail {

inline __m128 spanSplatAlpha(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)); }

// Lanes 0..2 of colour, lane 3 of alpha.
inline __m128 spanMergeAlpha(__m128 colour, __m128 alpha) {
    const __m128 mask = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    return _mm_or_ps(_mm_andnot_ps(mask, colour), _mm_and_ps(mask, alpha));
}

// Clamps to 0..1 as the per-pixel path does: NaN gives 0.
inline __m128 spanClamp01(__m128 v) {
    return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}

// Non-finite lanes become 0.
inline __m128 spanFiniteOrZero(__m128 v) {
    return _mm_and_ps(v, _mm_cmpeq_ps(_mm_sub_ps(v, v), _mm_setzero_ps()));
}

inline __m128 spanOne() { return _mm_set1_ps(1.0f); }

// A blend factor; fallback for an unknown one.
inline __m128 spanFactor(DWORD f, __m128 s, __m128 d, __m128 fallback) {
    switch (f) {
        case D3DBLEND_ZERO:
            return _mm_setzero_ps();
        case D3DBLEND_ONE:
            return spanOne();
        case D3DBLEND_SRCCOLOR:
            return s;
        case D3DBLEND_INVSRCCOLOR:
            return _mm_sub_ps(spanOne(), s);
        case D3DBLEND_SRCALPHA:
            return spanSplatAlpha(s);
        case D3DBLEND_INVSRCALPHA:
            return _mm_sub_ps(spanOne(), spanSplatAlpha(s));
        case D3DBLEND_DESTALPHA:
            return spanSplatAlpha(d);
        case D3DBLEND_INVDESTALPHA:
            return _mm_sub_ps(spanOne(), spanSplatAlpha(d));
        case D3DBLEND_DESTCOLOR:
            return d;
        case D3DBLEND_INVDESTCOLOR:
            return _mm_sub_ps(spanOne(), d);
        case D3DBLEND_SRCALPHASAT: {
            // min(source alpha, 1 - destination alpha) for the colour, 1 for the alpha.
            const __m128 sat =
                _mm_min_ps(_mm_sub_ps(spanOne(), spanSplatAlpha(d)), spanSplatAlpha(s));
            return spanMergeAlpha(sat, spanOne());
        }
        default:
            return fallback;
    }
}

inline __m128 spanBlendOp(DWORD op, __m128 s, __m128 fs, __m128 d, __m128 fd) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT:
            return _mm_sub_ps(_mm_mul_ps(s, fs), _mm_mul_ps(d, fd));
        case D3DBLENDOP_REVSUBTRACT:
            return _mm_sub_ps(_mm_mul_ps(d, fd), _mm_mul_ps(s, fs));
        case D3DBLENDOP_MIN:
            return _mm_min_ps(d, s);
        case D3DBLENDOP_MAX:
            return _mm_max_ps(s, d);
        default:
            return _mm_add_ps(_mm_mul_ps(s, fs), _mm_mul_ps(d, fd));
    }
}

// Four clamped lanes as bytes of a colour word (blue in the low byte).
inline std::uint32_t spanToWord(__m128 v) {
    const __m128i ints =
        _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i words = _mm_packs_epi32(ints, ints);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// Blends s (clamped) over the target word at p and writes it through the write mask.
inline void spanWrite(const RasterSpanPlan& plan, std::uint8_t* p, __m128 s) {
    std::uint32_t old;
    std::memcpy(&old, p, 4);
    std::uint32_t word;
    if (plan.blend) {
        __m128 d = spanUnpack(old, false);
        if (plan.opaqueTarget) d = spanMergeAlpha(d, spanOne());
        __m128 fs = spanFactor(plan.srcBlend, s, d, spanOne());
        __m128 fd = spanFactor(plan.destBlend, s, d, _mm_setzero_ps());
        if (plan.srcBlendAlpha != plan.srcBlend)
            fs = spanMergeAlpha(fs, spanFactor(plan.srcBlendAlpha, s, d, spanOne()));
        if (plan.destBlendAlpha != plan.destBlend)
            fd = spanMergeAlpha(fd, spanFactor(plan.destBlendAlpha, s, d, _mm_setzero_ps()));
        __m128 r = spanBlendOp(plan.blendOp, s, fs, d, fd);
        if (plan.blendOpAlpha != plan.blendOp)
            r = spanMergeAlpha(r, spanBlendOp(plan.blendOpAlpha, s, fs, d, fd));
        word = spanToWord(spanClamp01(r));
    } else {
        word = spanToWord(s);
    }
    if (plan.opaqueTarget) word |= 0xFF000000u;
    word = (old & plan.keepBits) | (word & ~plan.keepBits);
    std::memcpy(p, &word, 4);
}

}  // namespace d3d9::raster::detail
