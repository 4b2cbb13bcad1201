// The quick fill's pieces (raster_span_quick.cpp, raster_span_wide.h): the sampler it reads,
// the pairs of values it interpolates and the floors and addresses of its texel coordinates.
// Only raster_span_quick.cpp includes this.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3d9/raster_span.h"
#include "platform/d3d9/raster_span_ops.h"
#include "platform/d3d9/raster_span_sample.h"

namespace d3d9::raster::detail {

// Texel coordinates stay below this (checked per triangle), so that their floors need neither
// the per-pixel path's clamp to +-2^30 nor its checks for NaN and infinities.
constexpr double kQuickCoordinateLimit = 1048576.0;  // 2^20
// Edge values stay below this, so that stepping them in doubles is exact.
constexpr double kQuickEdgeLimit = 4503599627370496.0;  // 2^52
// Added and taken away, rounds a double below 2^51 to a whole number.
constexpr double kQuickRound = 6755399441055744.0;  // 1.5 * 2^52

// floor of both lanes, for lanes below 2^51.
inline __m128d quickFloor(__m128d x) {
    const __m128d magic = _mm_set1_pd(kQuickRound);
    const __m128d r = _mm_sub_pd(_mm_add_pd(x, magic), magic);
    return _mm_sub_pd(r, _mm_and_pd(_mm_cmpgt_pd(r, x), _mm_set1_pd(1.0)));
}

// An address mode on an axis of n texels (mask = n - 1 when n is a power of two, else 0); -1
// for the border.
inline std::int32_t quickAddress(std::int32_t i, std::int32_t n, std::int32_t mask, DWORD mode) {
    if (mode == D3DTADDRESS_CLAMP) return i < 0 ? 0 : (i >= n ? n - 1 : i);
    if (mode == D3DTADDRESS_WRAP && mask != 0) return i & mask;
    return static_cast<std::int32_t>(spanAddress(i, n, mode));
}

inline std::int32_t quickClamp(std::int32_t i, std::int32_t last) {
    i = i < 0 ? 0 : i;
    return i > last ? last : i;
}

// How the quick fill reads texels: not at all; linear with both axes clamped, from unpacked
// texels or from A8R8G8B8 / X8R8G8B8 bytes; linear or point with any addressing.
enum class QuickTexels : std::uint8_t { kNone, kClampUnpacked, kClampBytes, kLinear, kPoint };

// The sampler of the quick fill: one level, read from its unpacked texels or its bytes. Kept by
// value in the fill's frame, so that writes to the target never make it reload.
struct QuickSampler {
    const std::uint8_t* bits = nullptr;
    const float* texels = nullptr;
    std::size_t pitch = 0;
    std::int32_t width = 0, height = 0, maskU = 0, maskV = 0;
    DWORD addressU = 0, addressV = 0;
    bool opaque = false, srgb = false;
    __m128 border = _mm_setzero_ps();
    __m128d size = _mm_setzero_pd();

    bool init(const RasterSpanSampler& sampler) {
        const RasterSpanLevel& level = sampler.levels[sampler.level];
        if (level.bits == nullptr) return false;
        texels = sampler.texels;
        if (texels == nullptr && !sampler.argb) return false;
        bits = level.bits;
        pitch = level.pitch;
        width = static_cast<std::int32_t>(level.width);
        height = static_cast<std::int32_t>(level.height);
        maskU = (width & (width - 1)) == 0 ? width - 1 : 0;
        maskV = (height & (height - 1)) == 0 ? height - 1 : 0;
        addressU = sampler.addressU;
        addressV = sampler.addressV;
        opaque = sampler.opaque;
        srgb = sampler.srgb;
        border = _mm_load_ps(sampler.border);
        size = _mm_set_pd(level.heightD, level.widthD);
        return true;
    }

    [[gnu::always_inline]] __m128 unpacked(std::int32_t x, std::int32_t y) const {
        return _mm_load_ps(texels + (static_cast<std::size_t>(y) * width + x) * 4);
    }
    [[gnu::always_inline]] __m128 fromBytes(std::int32_t x, std::int32_t y) const {
        std::uint32_t c;
        std::memcpy(&c, bits + static_cast<std::size_t>(y) * pitch + x * 4, 4);
        if (opaque) c |= 0xFF000000u;
        return spanUnpack(c, srgb);
    }
    // The texel at addressed indices (either -1: the border).
    [[gnu::always_inline]] __m128 texel(std::int32_t ax, std::int32_t ay) const {
        if ((ax | ay) < 0) return border;
        return texels != nullptr ? unpacked(ax, ay) : fromBytes(ax, ay);
    }
};

// The floor index and upper weight of one axis's linear pair, before addressing.
struct QuickAxis {
    std::int32_t i;
    float w;
};

// One coordinate in texels (u * size - 0.5 for linear) as its floor index and upper weight.
inline QuickAxis quickAxis(float u, double size, bool linear) {
    double x = static_cast<double>(u) * size;
    if (linear) x -= 0.5;
    const __m128d xv = _mm_set_sd(x);
    const __m128d fl = quickFloor(xv);
    return {_mm_cvttsd_si32(fl), _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_sub_sd(xv, fl)))};
}

// Both coordinates at once.
inline void quickAxes(__m128 uv, __m128d size, bool linear, QuickAxis& x, QuickAxis& y) {
    __m128d xy = _mm_mul_pd(_mm_cvtps_pd(uv), size);
    if (linear) xy = _mm_sub_pd(xy, _mm_set1_pd(0.5));
    const __m128d fl = quickFloor(xy);
    const __m128i i = _mm_cvttpd_epi32(fl);
    alignas(16) float w[4];
    _mm_store_ps(w, _mm_cvtpd_ps(_mm_sub_pd(xy, fl)));
    x = {_mm_cvtsi128_si32(i), w[0]};
    y = {_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1)), w[1]};
}

[[gnu::always_inline]] inline __m128 quickLerp(__m128 t00, __m128 t10, __m128 t01, __m128 t11,
                                               float wx, float wy) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 x = _mm_set1_ps(wx), y = _mm_set1_ps(wy);
    const __m128 ux = _mm_sub_ps(one, x), uy = _mm_sub_ps(one, y);
    const __m128 top = _mm_add_ps(_mm_mul_ps(t00, ux), _mm_mul_ps(t10, x));
    const __m128 bottom = _mm_add_ps(_mm_mul_ps(t01, ux), _mm_mul_ps(t11, x));
    return _mm_add_ps(_mm_mul_ps(top, uy), _mm_mul_ps(bottom, y));
}

// Two interpolated values, as a pair: a0 + d1 * l1 + d2 * l2.
struct QuickPair {
    __m128d a0, d1, d2;
    void set(const RasterItem& t, int k0, int k1) {
        a0 = _mm_set_pd(t.a0[k1], t.a0[k0]);
        d1 = _mm_set_pd(t.d1[k1], t.d1[k0]);
        d2 = _mm_set_pd(t.d2[k1], t.d2[k0]);
    }
    // The values as the per-pixel path gives them: (a0 + d1 l1 + d2 l2) w, as floats.
    __m128 at(__m128d l1, __m128d l2, __m128d w) const {
        return _mm_cvtpd_ps(
            _mm_mul_pd(_mm_add_pd(_mm_add_pd(a0, _mm_mul_pd(d1, l1)), _mm_mul_pd(d2, l2)), w));
    }
    bool flat() const {
        return _mm_movemask_pd(_mm_and_pd(_mm_cmpeq_pd(d1, _mm_setzero_pd()),
                                          _mm_cmpeq_pd(d2, _mm_setzero_pd()))) == 3;
    }
    // |a0| + |d1| + |d2| per lane: the largest value for weights in 0..1.
    __m128d reach() const {
        const __m128d abs = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
        return _mm_add_pd(_mm_add_pd(_mm_and_pd(a0, abs), _mm_and_pd(d1, abs)),
                          _mm_and_pd(d2, abs));
    }
};

inline __m128 quickColour(const QuickPair& bg, const QuickPair& ra, __m128d l1, __m128d l2,
                          __m128d w) {
    return spanClamp01(spanFiniteOrZero(_mm_movelh_ps(bg.at(l1, l2, w), ra.at(l1, l2, w))));
}

// w of a triangle whose 1/w is the same at every pixel (a0: d1 and d2 are zero), as the
// per-pixel path works it out at each.
inline double quickW(const RasterItem& t) {
    const double invW = t.a0[kAttrInvW];
    return invW > 0.0 ? 1.0 / invW : 1.0;
}

}  // namespace d3d9::raster::detail
