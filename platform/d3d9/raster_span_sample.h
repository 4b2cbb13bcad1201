// Texture sampling of the span path, four channels at a time: the rules of sampleTexture
// (shading.cpp) step for step, so every value is the one the per-pixel path computes. Only
// raster_span.cpp includes this.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3d9/raster_span.h"
#include "platform/d3d9/texels.h"

namespace d3d9::raster::detail {

// Bytes / 255 in the float arithmetic of the per-pixel path.
inline __m128 spanUnit(__m128i bytesAsInts) {
    return _mm_div_ps(_mm_cvtepi32_ps(bytesAsInts), _mm_set1_ps(255.0f));
}

// A colour word (A8R8G8B8) as floats in 0..1, blue first; sRGB decodes the colour channels.
inline __m128 spanUnpack(std::uint32_t c, bool srgb) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ints =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), zero), zero);
    __m128 f = spanUnit(ints);
    if (srgb) {
        const float* table = rasterSrgbToLinear();
        alignas(16) float v[4];
        _mm_store_ps(v, f);
        v[0] = table[c & 0xFFu];
        v[1] = table[(c >> 8) & 0xFFu];
        v[2] = table[(c >> 16) & 0xFFu];
        f = _mm_load_ps(v);
    }
    return f;
}

// floor(x) for |x| <= 2^52 and not NaN.
inline double spanFloor(double x) {
    const double t = static_cast<double>(static_cast<std::int64_t>(x));
    return t > x ? t - 1.0 : t;
}

constexpr double kSpanIndexLimit = 1073741824.0;      // 2^30, as the per-pixel path clamps
constexpr double kSpanIntegral = 4503599627370496.0;  // 2^52: from here on every double is whole

// floor(x) clamped to +-2^30; NaN gives 0.
inline std::int64_t spanFloorIndex(double x) {
    if (!(x == x)) return 0;
    if (x > kSpanIndexLimit) x = kSpanIndexLimit;
    if (x < -kSpanIndexLimit) x = -kSpanIndexLimit;
    return static_cast<std::int64_t>(spanFloor(x));
}

// The weight of the upper texel of a linear pair; 0 where the coordinate is not finite.
inline float spanUpperWeight(double x) {
    if (!std::isfinite(x)) return 0.0f;
    if (!(std::fabs(x) < kSpanIntegral)) return 0.0f;
    return static_cast<float>(x - spanFloor(x));
}

// An address mode applied to index i along an axis of n texels; -1 for the border.
inline std::int64_t spanAddress(std::int64_t i, std::int64_t n, DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_CLAMP:
            return i < 0 ? 0 : (i >= n ? n - 1 : i);
        case D3DTADDRESS_BORDER:
            return i < 0 || i >= n ? -1 : i;
        case D3DTADDRESS_MIRROR: {
            std::int64_t m = i % (2 * n);
            if (m < 0) m += 2 * n;
            return m < n ? m : 2 * n - 1 - m;
        }
        default: {
            if (i >= 0 && i < n) return i;
            std::int64_t m = i % n;
            return m < 0 ? m + n : m;
        }
    }
}

// The texel at index (x, y) of a level, before addressing.
inline __m128 spanTexel(const RasterSpanSampler& s, const RasterSpanLevel& level, std::int64_t x,
                        std::int64_t y) {
    const std::int64_t ax = spanAddress(x, level.width, s.addressU);
    const std::int64_t ay = spanAddress(y, level.height, s.addressV);
    if (ax < 0 || ay < 0) return _mm_load_ps(s.border);
    if (s.texels != nullptr && &level == &s.levels[s.level])
        return _mm_load_ps(s.texels + (static_cast<std::size_t>(ay) * level.width + ax) * 4);
    std::uint32_t c;
    if (s.argb) {
        std::memcpy(&c, level.bits + static_cast<std::size_t>(ay) * level.pitch + ax * 4, 4);
        if (s.opaque) c |= 0xFF000000u;
    } else {
        c = decodeTexel(s.format, level.bits, level.pitch, static_cast<UINT>(ax),
                        static_cast<UINT>(ay));
    }
    return spanUnpack(c, s.srgb);
}

// The level a sample reads at level of detail lod (shadeChooseLevel).
inline UINT spanChooseLevel(const RasterSpanSampler& s, float lod) {
    const UINT last = s.levelCount - 1;
    const UINT first =
        s.states->maxMipLevel < last ? static_cast<UINT>(s.states->maxMipLevel) : last;
    if (s.states->mipFilter == D3DTEXF_NONE) return first;
    if (!(lod > static_cast<float>(first))) return first;
    if (lod >= static_cast<float>(last)) return last;
    const auto nearest = static_cast<UINT>(std::lround(lod));
    return nearest < first ? first : (nearest > last ? last : nearest);
}

inline __m128 spanLerp(__m128 a, __m128 b, float w) {
    const __m128 wv = _mm_set1_ps(w);
    return _mm_add_ps(_mm_mul_ps(a, _mm_sub_ps(_mm_set1_ps(1.0f), wv)), _mm_mul_ps(b, wv));
}

// Samples at (u, v) with level of detail lod (read only when the sampler needs it).
inline __m128 spanSample(const RasterSpanSampler& s, float u, float v, float lod) {
    if (!s.textured) return _mm_load_ps(s.constant);
    UINT index = s.level;
    bool linear = s.magLinear;
    if (s.needsLod) {
        index = spanChooseLevel(s, lod);
        linear = lod <= 0.0f ? s.magLinear : s.minLinear;
    }
    const RasterSpanLevel& level = s.levels[index];
    if (level.bits == nullptr) return _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    const double x = static_cast<double>(u) * level.widthD;
    const double y = static_cast<double>(v) * level.heightD;
    if (!linear) return spanTexel(s, level, spanFloorIndex(x), spanFloorIndex(y));
    const double fx = x - 0.5, fy = y - 0.5;
    const std::int64_t x0 = spanFloorIndex(fx), y0 = spanFloorIndex(fy);
    const float wx = spanUpperWeight(fx), wy = spanUpperWeight(fy);
    const __m128 top = spanLerp(spanTexel(s, level, x0, y0), spanTexel(s, level, x0 + 1, y0), wx);
    const __m128 bottom =
        spanLerp(spanTexel(s, level, x0, y0 + 1), spanTexel(s, level, x0 + 1, y0 + 1), wx);
    return spanLerp(top, bottom, wy);
}

}  // namespace d3d9::raster::detail
